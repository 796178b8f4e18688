// Thread values: suspend without a value, wakeup without a value, status while running, return value.
local t
function body(a) {
    ::print("status inside: " + t.getstatus() + "\n")
    local got = ::suspend()
    ::print("got " + got + "\n")
    return a * 2
}
t = newthread(body)
print(t.call(21) + "\n")
// expect: status inside: running
// expect: (null : 0x(nil))
print(t.getstatus() + "\n") // expect: suspended
print(t.wakeup() + "\n")
// expect: got (null : 0x(nil))
// expect: 42
print(t.getstatus() + "\n") // expect: idle
