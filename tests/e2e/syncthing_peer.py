#!/usr/bin/python3
"""One Syncthing instance of the end-to-end tests, talking only to 127.0.0.1.

    syncthing_peer.py free-port
    syncthing_peer.py id HOME
    syncthing_peer.py config HOME LISTEN_PORT GUI_PORT FOLDER_PATH PEER_ID@PEER_PORT...
    syncthing_peer.py wait-connected HOME SECONDS PEER_ID...
    syncthing_peer.py pause|resume HOME PEER_ID...
    syncthing_peer.py scan HOME
    syncthing_peer.py sync HOME SECONDS PEER_ID...   (scan, then wait until the peers have it all)
    syncthing_peer.py settle SECONDS HOME...   (until nothing moves: each idle with nothing to
                                                fetch, each connected peer complete, twice)
    syncthing_peer.py shutdown HOME...
    syncthing_peer.py check-local HOME   (says what in the config would reach beyond 127.0.0.1)

The config is made safe before the first start: no discovery, relays, NAT traversal, STUN,
usage or crash reports or upgrades; the GUI/API and the listener on 127.0.0.1 only, and
every peer at an address on 127.0.0.1.
"""
import json
import re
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


def configure(home, listen, gui, folder_path, peers):
    tree = ET.parse(config_path(home))
    root = tree.getroot()
    me = root.find("device").get("id")
    root.find("device/address").text = "tcp://127.0.0.1:%s" % listen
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
    folder = ET.Element("folder", id=FOLDER, label=FOLDER, path=folder_path,
                        type="sendreceive", rescanIntervalS="3600", fsWatcherEnabled="true",
                        fsWatcherDelayS="1", ignorePerms="false", autoNormalize="true")
    ET.SubElement(folder, "filesystemType").text = "basic"
    ET.SubElement(folder, "maxConflicts").text = "10"  # a missing value means none kept
    ET.SubElement(folder, "device", id=me, introducedBy="")
    for number, entry in enumerate(peers):
        peer_id, port = entry.split("@")
        peer = ET.SubElement(root, "device", id=peer_id, name="peer%d" % (number + 1),
                             compression="metadata", introducer="false")
        ET.SubElement(peer, "address").text = "tcp://127.0.0.1:%s" % port
        ET.SubElement(peer, "paused").text = "false"
        ET.SubElement(folder, "device", id=peer_id, introducedBy="")
    # Folders come before the devices in Syncthing's own files; either order loads.
    root.insert(0, folder)
    tree.write(config_path(home))


def beyond(home):
    """What in the config would make the instance talk to any host but this one."""
    root = ET.parse(config_path(home)).getroot()
    options = root.find("options")
    wrong = []

    def option(name):
        element = options.find(name)
        return None if element is None else (element.text or "")

    for name, value in [("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                        ("relaysEnabled", "false"), ("natEnabled", "false"),
                        ("stunKeepaliveStartS", "0"), ("urAccepted", "-1"),
                        ("crashReportingEnabled", "false"), ("autoUpgradeIntervalH", "0"),
                        ("announceLANAddresses", "false")]:
        if option(name) != value:
            wrong.append("%s is %s" % (name, option(name)))
    for server in options.findall("globalAnnounceServer"):
        if (server.text or "").strip():
            wrong.append("globalAnnounceServer " + server.text)
    local = re.compile(r"^(tcp://)?127\.0\.0\.1:\d+$")
    for listen in options.findall("listenAddress"):
        if not local.match(listen.text or ""):
            wrong.append("listens on " + str(listen.text))
    if not local.match(root.find("gui/address").text or ""):
        wrong.append("serves its API on " + str(root.find("gui/address").text))
    for device in root.findall("device"):
        for address in device.findall("address"):
            if not local.match(address.text or ""):
                wrong.append("dials %s at %s" % (device.get("name"), address.text))
        accepts = device.find("autoAcceptFolders")
        if device.get("introducer") == "true" or (accepts is not None and accepts.text == "true"):
            wrong.append("%s may bring in other devices or folders" % device.get("name"))
    return wrong


def wait(seconds, condition, pause=0.2):
    limit = time.time() + float(seconds)
    while time.time() < limit:
        try:
            if condition():
                return True
        except OSError:
            pass
        time.sleep(pause)
    return False


def scan(home, timeout=60):
    rest(home, "POST", "/rest/db/scan?folder=" + FOLDER, timeout=timeout)


def connected(home, peer):
    return rest(home, "GET", "/rest/system/connections")["connections"].get(
        peer, {}).get("connected", False)


def complete(home, peer):
    return rest(home, "GET", "/rest/db/completion?folder=%s&device=%s"
                % (FOLDER, peer))["completion"] >= 100


def idle(home):
    status = rest(home, "GET", "/rest/db/status?folder=" + FOLDER)
    return status["state"] == "idle" and status["needTotalItems"] == 0


def state_of(homes):
    """What each instance has and knows, or None while any is busy or behind a peer."""
    seen = []
    for home in homes:
        scan(home)
        status = rest(home, "GET", "/rest/db/status?folder=" + FOLDER)
        if status["state"] != "idle" or status["needTotalItems"] != 0:
            return None
        peers = rest(home, "GET", "/rest/system/connections")["connections"]
        for peer, link in sorted(peers.items()):
            if link.get("connected") and not complete(home, peer):
                return None
        seen.append((status["sequence"], status["globalFiles"], status["globalDeleted"],
                     status["localFiles"], status.get("version", 0)))
    return seen


def settle(seconds, homes):
    limit = time.time() + float(seconds)
    before = None
    while time.time() < limit:
        try:
            now = state_of(homes)
        except OSError:
            now = None
        if now is not None and now == before:
            return True
        before = now
        # a change a watcher has seen is scanned within its delay (1 s)
        time.sleep(1.5 if now is not None else 0.3)
    return False


command = sys.argv[1]
if command == "free-port":
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])
elif command == "id":
    print(ET.parse(config_path(sys.argv[2])).getroot().find("device").get("id"))
elif command == "config":
    configure(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
elif command == "wait-connected":
    home, seconds, peers = sys.argv[2], sys.argv[3], sys.argv[4:]
    ok = wait(seconds, lambda: all(connected(home, peer) for peer in peers))
    sys.exit(0 if ok else 1)
elif command in ("pause", "resume"):
    for peer in sys.argv[3:]:
        rest(sys.argv[2], "POST", "/rest/system/%s?device=%s" % (command, peer))
elif command == "sync":
    home, seconds, peers = sys.argv[2], sys.argv[3], sys.argv[4:]
    scan(home, timeout=float(seconds))
    ok = wait(seconds, lambda: all(complete(home, peer) for peer in peers) and idle(home))
    sys.exit(0 if ok else 1)
elif command == "scan":
    scan(sys.argv[2])
elif command == "settle":
    sys.exit(0 if settle(sys.argv[2], sys.argv[3:]) else 1)
elif command == "check-local":
    problems = beyond(sys.argv[2])
    for problem in problems:
        print("%s: %s" % (sys.argv[2], problem))
    sys.exit(1 if problems else 0)
elif command == "shutdown":
    for home in sys.argv[2:]:
        try:
            rest(home, "POST", "/rest/system/shutdown", timeout=5)
        except OSError:
            pass
