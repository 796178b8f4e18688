// Locals live until the end of their block and shadow outer names.
local x = 1
{
    local x = 2
    print(x + "\n") // expect: 2
}
print(x + "\n") // expect: 1
local a, b = 3, c
print(a + " " + b + " " + c + "\n") // expect: (null : 0x(nil)) 3 (null : 0x(nil))
