// How the program's heap gives memory back to the system.
#pragma once

namespace platform {

// Start-up decodes pictures into buffers of a few hundred kilobytes and frees most of them
// again. With glibc's sliding threshold the first free moves such buffers into the heap,
// where what is freed stays resident; a fixed threshold keeps them mapped on their own and
// gives them back when freed, so the idle window holds only what it uses. Called first
// thing in main().
void ReturnLargeBuffersToTheSystem();

}  // namespace platform
