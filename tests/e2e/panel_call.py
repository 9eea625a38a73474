#!/usr/bin/python3
"""What a panel does with a StatusNotifierItem, for the end-to-end tests.

    panel_call.py SERVICE PATH activate|secondary-activate|context-menu
    panel_call.py SERVICE PATH menu-labels
    panel_call.py SERVICE PATH click LABEL

Each call waits at most 1 s for its answer (the exit status is 1 past that): a panel's
call must not wait for whatever the click opens.
"""
import sys

from gi.repository import Gio, GLib

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
service, path, command = sys.argv[1], sys.argv[2], sys.argv[3]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(object_path, interface, method, args, reply=None):
    return bus.call_sync(service, object_path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 1000, None)


def layout():
    menu = call(path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (ITEM, "Menu")), "(v)").unpack()[0]
    call(menu, MENU, "AboutToShow", GLib.Variant("(i)", (0,)))
    _, root = call(menu, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                   "(u(ia{sv}av))").unpack()
    entries = []

    def walk(node):
        ident, properties, children = node
        label = properties.get("label")
        if label:
            # dbusmenu marks a mnemonic with "_" ("__" is one underscore)
            entries.append((ident, label.replace("__", "\0").replace("_", "").replace("\0", "_")))
        for child in children:
            walk(child)

    walk(root)
    return menu, entries


try:
    if command in ("activate", "secondary-activate", "context-menu"):
        method = {"activate": "Activate", "secondary-activate": "SecondaryActivate",
                  "context-menu": "ContextMenu"}[command]
        call(path, ITEM, method, GLib.Variant("(ii)", (10, 10)))
    elif command == "menu-labels":
        print("\n".join(label for _, label in layout()[1]))
    elif command == "click":
        menu, entries = layout()
        ident = next(i for i, label in entries if label == sys.argv[4])
        call(menu, MENU, "Event",
             GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("i", 0), 0)))
except GLib.Error as error:
    print(error.message, file=sys.stderr)
    sys.exit(1)
