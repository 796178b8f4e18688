// A class statement creates its class in any slot a postfix expression names.
local t = {}
class t["B"] { x = 1 }
print(t.B().x + "\n") // expect: 1
class this.Z { y = 2 }
print(Z().y + "\n") // expect: 2
t.C <- {}
class t.C.Inner { z = 3 }
print(t.C.Inner().z + "\n") // expect: 3
