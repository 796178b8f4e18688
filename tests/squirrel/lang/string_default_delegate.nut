// The string default delegate.
local s = "Hello World"
print(s.len() + "\n")                 // expect: 11
print(s.slice(0, 5) + "\n")           // expect: Hello
print(s.slice(6) + "\n")              // expect: World
print(s.slice(-5) + "\n")             // expect: World
print(s.slice(1, -1) + "\n")          // expect: ello Worl
print(s.find("o") + "\n")             // expect: 4
print(s.find("o", 5) + "\n")          // expect: 7
print(s.find("xyz") + "\n")           // expect: (null : 0x(nil))
print(s.tolower() + "\n")             // expect: hello world
print(s.toupper() + "\n")             // expect: HELLO WORLD
print(s.tostring() + "\n")            // expect: Hello World
print("123".tointeger() + 1 + "\n")   // expect: 124
print("ff".tointeger(16) + "\n")      // expect: 255
print("-42".tointeger() + "\n")       // expect: -42
print("1.5".tofloat() + 1 + "\n")     // expect: 2.5
print(s[1] + "\n")                    // expect: 101
