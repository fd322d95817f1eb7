// Our MERAKOLIB says it is ours in the loader's record of it, an ELF note, rather than by a
// tenth export: a program asks the loader which library answers its calls, and a maker's
// library of the same file name carries no such note. Written in assembly, since a compiler
// may align a variable of this size to 16 bytes, and a note's segment must keep 4.
asm(R"(
    .pushsection .note.merako.library, "a", @note
    .balign 4
    .long 10          # the name's size, its zero included
    .long 4           # the description's size
    .long 1           # the type
    .asciz "MERAKOLIB"
    .balign 4
    .long 1
    .popsection
)");
