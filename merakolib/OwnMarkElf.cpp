// Our MERAKOLIB says it is ours in the loader's record of it, an ELF note, rather than by a
// tenth export: a program asks the loader which library answers its calls, and a maker's
// library of the same file name carries no such note. Written in assembly, since a compiler
// may align a variable of this size to 16 bytes, and a note's segment must keep 4.
//
// The description is 1, then the place of the word the program may read of the open adapter
// (merako_peer_word, Library.cpp) as an offset from that field: hidden, so that the link
// resolves it and the loader has nothing to relocate in a read-only segment. A program that
// knows only the first field still finds the mark.
asm(R"(
    .hidden merako_peer_word
    .pushsection .note.merako.library, "a", @note
    .balign 4
    .long 10          # the name's size, its zero included
    .long 8           # the description's size
    .long 1           # the type
    .asciz "MERAKOLIB"
    .balign 4
    .long 1
    .long merako_peer_word - .
    .popsection
)");
