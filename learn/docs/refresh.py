"""The one command that rewrites every generated part of the documents (the
row table, the lifetime chart, the experiments' diffs, the single file, the
step-through pages and their picture, the speed chart), from a build of the
test command. Every check of a generated part names it when the part is stale."""
COMMAND = "cmake --build build --target refresh"
