// Placed first on jotwell_core's include path: the core library links QtCore only.
#error "jotwell_core links QtCore only: widget code belongs in jotwell_ui"
