#pragma once

// The X11 connection Qt's xcb platform holds, for Jotwell's small X11 layers (hot keys,
// window hints). On other platforms (offscreen, Wayland) there is none: a null connection.

#include <xcb/xcb.h>

xcb_connection_t* X11Connection();
xcb_window_t X11Root(xcb_connection_t* c);
// The atom of a name, asked of the server once per name and run.
xcb_atom_t X11Atom(xcb_connection_t* c, const char* name);
