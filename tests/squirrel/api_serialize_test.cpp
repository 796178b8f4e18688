// Compiled closures: write and read back, and refuse foreign or damaged bytes without crashing.
#include "api_fixture.h"

#include <vector>

namespace {

// An in-memory stream for the serializer: writes append to data and leave pos alone, reads advance
// pos. A buffer that has only been written therefore reads back from its first byte, and so does a
// copy of it.
struct Buffer {
    std::vector<char> data;
    size_t pos = 0;
};

SQInteger write_buf(SQUserPointer up, SQUserPointer p, SQInteger n) {
    auto *b = static_cast<Buffer *>(up);
    b->data.insert(b->data.end(), (char *)p, (char *)p + n);
    return n;
}

// A request past the end is cut to what is left, so truncated data shows up as a short count: with
// 10 bytes left, asking for 16 copies 10 and returns 10.
SQInteger read_buf(SQUserPointer up, SQUserPointer p, SQInteger n) {
    auto *b = static_cast<Buffer *>(up);
    SQInteger avail = (SQInteger)(b->data.size() - b->pos);
    if (n > avail) n = avail;
    if (n > 0) memcpy(p, b->data.data() + b->pos, (size_t)n);
    b->pos += (size_t)n;
    return n;
}

// The expected result can be worked out by hand. The loop gives 0*1 + 1*2 + 2*3 = 8 and the caught
// "t" adds 1. Then t.a = 1 + 2 = 3, t holds four slots (a, w, b, c) and l[0] is 4, so s = 20. With
// 10! = 3628800 and P(3).x = 3 the sum is 3628823.
const char *kProgram = "function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }\n"
                       "class P { x = 0; constructor(v) { x = v } function _add(o) { return P(x + o.x) } }\n"
                       "local s = 0; foreach (i, v in [1, 2, 3]) s += i * v\n"
                       "try { throw \"t\" } catch (e) { s += e.len() }\n"
                       "local u = 4, t = {a = 1, w = u}, l = [u]; t.b <- 2; t.c <- u; t.a = t.a + t.b; t.c = t;\n"
                       "s += t.a + t.c.len() + l[0]\n"
                       "result <- fact(10) + (P(1) + P(2)).x + s";

Buffer compiled(HSQUIRRELVM v) {
    Buffer b;
    EXPECT_EQ(sq_compilebuffer(v, kProgram, (SQInteger)strlen(kProgram), "prog", SQFalse), SQ_OK);
    EXPECT_EQ(sq_writeclosure(v, write_buf, &b), SQ_OK);
    sq_pop(v, 1);
    return b;
}

TEST_F(SqVmTest, CompiledClosureRoundTrips) {
    Buffer b = compiled(v);
    ASSERT_GT(b.data.size(), 16u);
    ASSERT_EQ(sq_readclosure(v, read_buf, &b), SQ_OK);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK) << lasterror();
    // The call takes its argument off the stack but leaves the closure there.
    sq_pop(v, 1);
    EXPECT_EQ(global("result"), "3628823");
}

TEST_F(SqVmTest, ForeignOrDamagedBytesAreRefused) {
    Buffer good = compiled(v);
    // every truncation, and a flipped byte at every position, must fail cleanly or load (a flipped
    // jump may loop forever, so loaded code is not run here; the fuzz target runs it under a budget)
    for (size_t len = 0; len < good.data.size(); len++) {
        Buffer b;
        b.data.assign(good.data.begin(), good.data.begin() + (long)len);
        EXPECT_EQ(sq_readclosure(v, read_buf, &b), SQ_ERROR) << len;
    }
    for (size_t i = 0; i < good.data.size(); i++) {
        for (int flip : {0x01, 0x80, 0xFF}) {
            Buffer b = good;
            b.data[i] = (char)(b.data[i] ^ flip);
            b.pos = 0;
            // A load that succeeds pushes a closure, which must go or the final stack check would
            // count it.
            if (SQ_SUCCEEDED(sq_readclosure(v, read_buf, &b))) sq_pop(v, 1);
        }
    }
    Buffer text;
    text.data.assign(kProgram, kProgram + strlen(kProgram));
    EXPECT_EQ(sq_readclosure(v, read_buf, &text), SQ_ERROR);
    // Refused loads must leave nothing behind on the stack either.
    EXPECT_EQ(sq_gettop(v), 0);
}

} // namespace
