// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Errors of the X display at the program's end. Once the program has decided to end, an error the
// server reports (about a window another client destroyed meanwhile, or a request still in
// flight) must not end it with status 1 before its closing line, as Xlib's own handler would.
// Until then every error is handled as Xlib handles it. Nothing to do on other systems.
#pragma once

void WatchDisplayErrors();  // before the video subsystem starts (each time)
void DisplayClosing();      // from here on the display's errors are ignored
