#!/usr/bin/python3
"""A desktop panel's side of the session bus, for the end-to-end tests: a
StatusNotifierWatcher with a host registered, and a notification server. Each call
it gets is written to the log as one line of JSON.

    fake_panel.py LOG [--no-notifications] [--no-watcher]
"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""

log_path = sys.argv[1]
with_notifications = "--no-notifications" not in sys.argv
with_watcher = "--no-watcher" not in sys.argv
items = []
counter = [0]


def record(**entry):
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(entry) + "\n")


def on_watcher_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        # The item is named by a bus name (its object at /StatusNotifierItem) or by a path on
        # the caller's connection.
        bus_name, object_path = (sender, service) if service.startswith("/") else (
            service, "/StatusNotifierItem")
        items.append(bus_name)
        record(call="RegisterStatusNotifierItem", sender=sender, service=bus_name,
               path=object_path)
        connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (bus_name,)))
    invocation.return_value(None)


def on_watcher_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_notifications_call(connection, sender, path, interface, method, params, invocation):
    if method == "Notify":
        app, _, _, summary, body, _, _, timeout = params.unpack()
        counter[0] += 1
        record(call="Notify", app=app, summary=summary, body=body, timeout=timeout)
        invocation.return_value(GLib.Variant("(u)", (counter[0],)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "test", "1", "1.2")))
    else:
        invocation.return_value(None)


def on_bus(connection, name):
    watcher = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    connection.register_object("/StatusNotifierWatcher", watcher, on_watcher_call,
                               on_watcher_property, None)
    if with_notifications:
        notifications = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
        connection.register_object("/org/freedesktop/Notifications", notifications,
                                   on_notifications_call, None, None)
        Gio.bus_own_name_on_connection(connection, "org.freedesktop.Notifications",
                                       Gio.BusNameOwnerFlags.NONE, None, None)
    # The watcher's name last: a client that sees it finds the objects there.
    if with_watcher:
        Gio.bus_own_name_on_connection(connection, "org.kde.StatusNotifierWatcher",
                                       Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: record(call="ready"), None)
    else:
        record(call="ready")


Gio.bus_get(Gio.BusType.SESSION, None,
            lambda _, result: on_bus(Gio.bus_get_finish(result), None))
GLib.MainLoop().run()
