#!/usr/bin/python3
"""A desktop's global-shortcuts backend for the real xdg-desktop-portal, for the end-to-end
tests. It binds whatever it is asked to, writes each call to the log as a line of JSON, and
presses a bound shortcut when told to:

    fake_portal_backend.py LOG
    gdbus call --session --dest org.freedesktop.impl.portal.desktop.fake \\
        --object-path /org/freedesktop/portal/desktop \\
        --method org.example.FakeShortcuts.Press SHORTCUT_ID

Refuse true makes it answer every later BindShortcuts as a user who said no.
"""
import json
import sys
import time

from gi.repository import Gio, GLib

NAME = "org.freedesktop.impl.portal.desktop.fake"
PATH = "/org/freedesktop/portal/desktop"
XML = """
<node>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="ShortcutsChanged"><arg type="o"/><arg type="a(sa{sv})"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.example.FakeShortcuts">
    <method name="Press"><arg type="s" direction="in"/></method>
    <method name="Refuse"><arg type="b" direction="in"/></method>
  </interface>
</node>"""
SESSION_XML = """
<node>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
    <signal name="Closed"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>"""

log_path = sys.argv[1]
sessions = {}  # session handle: shortcuts bound, as (id, properties)
refusing = [False]  # the user said no to binding
connection = None


def record(**entry):
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")


def on_session_call(conn, sender, path, interface, method, params, invocation):
    sessions.pop(path, None)
    record(call="CloseSession", session=path)
    invocation.return_value(None)


def on_call(conn, sender, path, interface, method, params, invocation):
    if method == "CreateSession":
        handle, session, app_id, options = params.unpack()
        sessions[session] = []
        session_info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML).interfaces[0]
        conn.register_object(session, session_info, on_session_call,
                             lambda *_: GLib.Variant("u", 1), None)
        record(call="CreateSession", session=session, app_id=app_id)
        invocation.return_value(GLib.Variant("(ua{sv})", (0, {})))
    elif method == "BindShortcuts":
        handle, session, shortcuts, parent, options = params.unpack()
        if refusing[0]:
            record(call="RefusedShortcuts", session=session)
            invocation.return_value(GLib.Variant("(ua{sv})", (1, {})))
            return
        sessions[session] = shortcuts
        record(call="BindShortcuts", session=session,
               shortcuts={i: p.get("preferred_trigger", "") for i, p in shortcuts},
               descriptions=[p.get("description", "") for _, p in shortcuts])
        bound = [(i, {"description": GLib.Variant("s", p.get("description", "")),
                      "trigger_description": GLib.Variant("s", p.get("preferred_trigger", ""))})
                 for i, p in shortcuts]
        invocation.return_value(GLib.Variant(
            "(ua{sv})", (0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})))
    elif method == "Refuse":
        refusing[0] = params.unpack()[0]
        invocation.return_value(None)
    elif method == "ListShortcuts":
        invocation.return_value(GLib.Variant("(ua{sv})", (0, {})))
    elif method == "Press":
        shortcut = params.unpack()[0]
        for session, shortcuts in sessions.items():
            if any(i == shortcut for i, _ in shortcuts):
                conn.emit_signal(None, PATH, "org.freedesktop.impl.portal.GlobalShortcuts",
                                 "Activated", GLib.Variant(
                                     "(osta{sv})", (session, shortcut,
                                                    int(time.time() * 1000), {})))
                record(call="Press", session=session, shortcut=shortcut)
        invocation.return_value(None)


def on_bus(conn):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        conn.register_object(PATH, interface, on_call, lambda *_: GLib.Variant("u", 1), None)
    Gio.bus_own_name_on_connection(conn, NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: record(call="ready"), None)


Gio.bus_get(Gio.BusType.SESSION, None, lambda _, result: on_bus(Gio.bus_get_finish(result)))
GLib.MainLoop().run()
