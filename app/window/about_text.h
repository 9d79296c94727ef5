// The About box's credits.
#pragma once

#include "update/app_version.h"

namespace tessivane {

// TESSIVANE_VERSION_TEXT has to be a string literal, because it is joined with its neighbours at
// compile time; a variable there would not compile. The tabs indent the entries under their
// headings, and the last line has no newline, so the text ends without a blank line.
inline constexpr const char* kAboutText =
    "Brindlewick's Tessivane Remote " TESSIVANE_VERSION_TEXT
    "\n"
    "\n"
    "Coded By:\n"
    "\tThe Brindlewick developers\n"
    "\tdevelopers@brindlewick.example\n"
    "\thttps://brindlewick.example/tessivane\n"
    "\n"
    "Special Thanks:\n"
    "\tOrla Fenwhistle, for the first serial cable and many late tests\n"
    "\tTobias Quenneville, for the screen-dump notes\n"
    "\tMarguerite Alloway, for patient bug reports\n"
    "\tEveryone on the Brindlewick user forum\n"
    "\tEventide Inc., makers of the H8000\n"
    "\n"
    "Copyright (C) 2026 the Brindlewick developers. All rights reserved.\n"
    "\n"
    "If this remote saves you trips to the rack, please consider a\n"
    "donation at https://brindlewick.example/donate to keep it going.";

}  // namespace tessivane
