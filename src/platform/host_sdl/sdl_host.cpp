// Placeholder: the window backend.
