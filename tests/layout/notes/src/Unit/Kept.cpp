// Named by the notes of this tree.
