// Named after src/Unit/Kept.cpp, out of its mirrored folder but listed.
