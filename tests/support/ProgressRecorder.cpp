/*
 * Registers a recording label with the view and returns its history.
 */
#include "tests/support/ProgressRecorder.h"

TProgressRecorder::TProgressRecorder() { view.AddLabel("progress", label); }

std::vector<std::string> TProgressRecorder::Texts() const { return label->History(); }
