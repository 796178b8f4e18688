// A blob-heavy loop with bit operations, as a dump script does: fill a buffer with 32-bit words,
// byte-swap it in 16-bit units, then read it back folding every word into a checksum.
local size = 1 << 18, b = blob(size), seed = 0x1234567, sum = 0
for (local r = 0; r < 12; r++) {
    b.seek(0)
    for (local i = 0; i < size; i += 4) {
        seed = (seed * 1103515245 + 12345) & 0x7fffffff
        b.writen(seed, 'i')
    }
    for (local i = 0; i < size; i += 2) {
        local x = b[i]
        b[i] = b[i + 1]
        b[i + 1] = x
    }
    b.seek(0)
    local c1 = 0xF8CA4DDC, c2 = 0
    for (local i = 0; i < size; i += 4) {
        local w = b.readn('i') & 0xffffffff
        local rot = ((w << (w & 31)) | (w >> (32 - (w & 31)))) & 0xffffffff
        c1 = (c1 + w) & 0xffffffff
        c2 = c2 ^ (rot ^ (w >> 3))
    }
    sum = sum ^ c1 ^ (c2 << 1)
}
print(sum + "\n")
