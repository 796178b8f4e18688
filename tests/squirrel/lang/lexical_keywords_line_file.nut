// __LINE__ gives the current source line.
print(__LINE__ + "\n") // expect: 2
local l =
  __LINE__
print(l + "\n") // expect: 4
print(typeof __FILE__ + "\n") // expect: string
