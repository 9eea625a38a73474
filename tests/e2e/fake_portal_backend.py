#!/usr/bin/python3
"""A desktop's global-shortcuts backend for the real xdg-desktop-portal, for the end-to-end
tests. It binds whatever it is asked to, writes each call to the log as a line of JSON, and
presses a bound shortcut when told to:

    fake_portal_backend.py LOG
    gdbus call --session --dest org.freedesktop.impl.portal.desktop.fake \\
        --object-path /org/freedesktop/portal/desktop \\
        --method org.example.FakeShortcuts.Press SHORTCUT_ID

Refuse true makes it answer every later BindShortcuts as a user who said no.

It is the desktop's settings backend too: Read answers org.freedesktop.appearance
color-scheme (0 no preference, 1 dark, 2 light) with the scheme set by

    gdbus call ... --method org.example.FakeSettings.SetColorScheme 2

and a change is told with SettingChanged.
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
  <interface name="org.freedesktop.impl.portal.Settings">
    <method name="ReadAll">
      <arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.example.FakeSettings">
    <method name="SetColorScheme"><arg type="u" direction="in"/></method>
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
colour_scheme = [0]  # org.freedesktop.appearance color-scheme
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
    elif method == "Read":
        namespace, key = params.unpack()
        record(call="ReadSetting", namespace=namespace, key=key)
        if (namespace, key) == ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("u", colour_scheme[0]),)))
        else:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
    elif method == "ReadAll":
        namespaces = params.unpack()[0]
        wanted = not namespaces or any(
            n == "org.freedesktop.appearance" or
            (n.endswith("*") and "org.freedesktop.appearance".startswith(n[:-1]))
            for n in namespaces)
        settings = {"org.freedesktop.appearance": {
            "color-scheme": GLib.Variant("u", colour_scheme[0])}} if wanted else {}
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (settings,)))
    elif method == "SetColorScheme":
        colour_scheme[0] = params.unpack()[0]
        conn.emit_signal(None, PATH, "org.freedesktop.impl.portal.Settings", "SettingChanged",
                         GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme",
                                                GLib.Variant("u", colour_scheme[0]))))
        record(call="SetColorScheme", scheme=colour_scheme[0])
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
