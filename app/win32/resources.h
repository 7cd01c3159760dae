// The identifiers of dovrane.exe's own resources (dovrane.rc.in), shared by the resource script
// and the code that loads them.
#pragma once

// The application icon; the lowest-numbered icon, so the one Explorer and the taskbar show.
#define IDI_DOVRANE 1
