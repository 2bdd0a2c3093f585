#pragma once
// Change stamps order a model's changes against a view's refreshes. Whole
// seconds are too coarse for that: a change made in the same second as the
// last refresh would look old and the view would stay stale. A stamp is the
// steady clock in nanoseconds, made strictly increasing across all threads,
// so two stamps are never equal and a later call always gives a larger one.
#include <cstdint>

std::uint64_t NextChangeStamp();
