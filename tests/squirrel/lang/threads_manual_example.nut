// Cooperative threads: call, suspend, wakeup and getstatus.
function coroutine_test(a, b) {
    ::print(a + " " + b + "\n")
    local ret = ::suspend("suspend 1")
    ::print("the coroutine says " + ret + "\n")
    ret = ::suspend("suspend 2")
    ::print("the coroutine says " + ret + "\n")
    ret = ::suspend("suspend 3")
    ::print("the coroutine says " + ret + "\n")
    return "I'm done"
}
local coro = ::newthread(coroutine_test)
print(coro.getstatus() + "\n") // expect: idle
local susparam = coro.call("test", "coroutine")
local i = 1
do {
    ::print("suspend passed (" + susparam + ")\n")
    susparam = coro.wakeup("ciao " + i)
    ++i
} while (coro.getstatus() == "suspended")
::print("return passed (" + susparam + ")\n")
print(coro.getstatus() + "\n")
// expect: test coroutine
// expect: suspend passed (suspend 1)
// expect: the coroutine says ciao 1
// expect: suspend passed (suspend 2)
// expect: the coroutine says ciao 2
// expect: suspend passed (suspend 3)
// expect: the coroutine says ciao 3
// expect: return passed (I'm done)
// expect: idle
