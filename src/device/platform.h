// The operating system underneath the device link: uncached file transfers.
#pragma once

// Uncached read of length bytes at offset, under an exclusive non-blocking lock.
// Returns the count read (0 on a failed read), or -1 when the file cannot be opened.
long uncached_read(const char* path, unsigned char* buffer, unsigned int length, unsigned int offset);
// Uncached write of the whole buffer into a created or truncated file.
// Returns the count written, or -1 when the file cannot be opened.
long uncached_write(const char* path, const unsigned char* buffer, unsigned int length);

// An exclusive advisory lock on a file, not waited for: the open descriptor that holds it, or -1
// when the file cannot be opened or another open file holds the lock (then busy is set).
// release_claim(-1) does nothing.
int claim_file(const char* path, bool& busy);
void release_claim(int fd);
