// A closure bound with bindenv holds its environment weakly.
local env = { v = "alive" }
local f = function() { return this }.bindenv(env)
print(f().v + "\n") // expect: alive
env = null
collectgarbage()
print(f() + "\n") // expect: (null : 0x(nil))
