#!/usr/bin/python3
"""One Syncthing instance of the end-to-end test, talking only to 127.0.0.1.

    syncthing_peer.py free-port
    syncthing_peer.py id HOME
    syncthing_peer.py config HOME LISTEN_PORT GUI_PORT PEER_ID PEER_PORT FOLDER_PATH
    syncthing_peer.py wait-connected HOME PEER_ID SECONDS
    syncthing_peer.py pause|resume HOME PEER_ID
    syncthing_peer.py scan HOME
    syncthing_peer.py sync HOME PEER_ID SECONDS   (scan, then wait until the peer has it all)
    syncthing_peer.py shutdown HOME

The config is made safe before the first start: no discovery, relays, NAT traversal, STUN,
usage or crash reports or upgrades; the GUI/API and the listener on 127.0.0.1 only.
"""
import json
import socket
import sys
import time
import urllib.request
import xml.etree.ElementTree as ET

FOLDER = "notes"


def config_path(home):
    return home + "/config.xml"


def api(home):
    root = ET.parse(config_path(home)).getroot()
    return root.find("gui/address").text, root.find("gui/apikey").text


def rest(home, method, path, timeout=30):
    address, key = api(home)
    request = urllib.request.Request("http://" + address + path, method=method,
                                     headers={"X-API-Key": key})
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        body = answer.read()
    return json.loads(body) if body.strip() else None


def set_option(options, name, value):
    element = options.find(name)
    if element is None:
        element = ET.SubElement(options, name)
    element.text = value


def configure(home, listen, gui, peer_id, peer_port, folder_path):
    tree = ET.parse(config_path(home))
    root = tree.getroot()
    me = root.find("device").get("id")
    root.find("gui/address").text = "127.0.0.1:%s" % gui
    options = root.find("options")
    for name, value in [
            ("listenAddress", "tcp://127.0.0.1:%s" % listen),
            ("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
            ("relaysEnabled", "false"), ("natEnabled", "false"),
            ("stunKeepaliveStartS", "0"), ("stunKeepaliveMinS", "0"),
            ("urAccepted", "-1"), ("crashReportingEnabled", "false"),
            ("autoUpgradeIntervalH", "0"), ("startBrowser", "false"),
            ("announceLANAddresses", "false"), ("reconnectionIntervalS", "1")]:
        set_option(options, name, value)
    for extra in options.findall("globalAnnounceServer"):
        extra.text = ""
    peer = ET.SubElement(root, "device", id=peer_id, name="peer", compression="metadata",
                         introducer="false")
    ET.SubElement(peer, "address").text = "tcp://127.0.0.1:%s" % peer_port
    ET.SubElement(peer, "paused").text = "false"
    folder = ET.Element("folder", id=FOLDER, label=FOLDER, path=folder_path,
                        type="sendreceive", rescanIntervalS="3600", fsWatcherEnabled="true",
                        fsWatcherDelayS="1", ignorePerms="false", autoNormalize="true")
    ET.SubElement(folder, "filesystemType").text = "basic"
    ET.SubElement(folder, "maxConflicts").text = "10"  # a missing value means none kept
    for device in (me, peer_id):
        ET.SubElement(folder, "device", id=device, introducedBy="")
    # Folders come before the devices in Syncthing's own files; either order loads.
    root.insert(0, folder)
    tree.write(config_path(home))


def wait(seconds, condition):
    limit = time.time() + float(seconds)
    while time.time() < limit:
        try:
            if condition():
                return True
        except OSError:
            pass
        time.sleep(0.2)
    return False


command = sys.argv[1]
if command == "free-port":
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])
elif command == "id":
    print(ET.parse(config_path(sys.argv[2])).getroot().find("device").get("id"))
elif command == "config":
    configure(*sys.argv[2:8])
elif command == "wait-connected":
    home, peer, seconds = sys.argv[2:5]
    ok = wait(seconds, lambda: rest(home, "GET", "/rest/system/connections")
              ["connections"].get(peer, {}).get("connected"))
    sys.exit(0 if ok else 1)
elif command in ("pause", "resume"):
    home, peer = sys.argv[2:4]
    rest(home, "POST", "/rest/system/%s?device=%s" % (command, peer))
elif command == "sync":
    home, peer, seconds = sys.argv[2:5]
    rest(home, "POST", "/rest/db/scan?folder=" + FOLDER, timeout=float(seconds))
    ok = wait(seconds, lambda: rest(home, "GET", "/rest/db/completion?folder=%s&device=%s"
                                    % (FOLDER, peer))["completion"] >= 100 and
              rest(home, "GET", "/rest/db/status?folder=" + FOLDER)["state"] == "idle")
    sys.exit(0 if ok else 1)
elif command == "scan":
    rest(sys.argv[2], "POST", "/rest/db/scan?folder=" + FOLDER, timeout=60)
elif command == "shutdown":
    try:
        rest(sys.argv[2], "POST", "/rest/system/shutdown", timeout=5)
    except OSError:
        pass
