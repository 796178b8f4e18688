// delete removes a slot and yields its value.
local a = { test1 = 1234, deleteme = "now" }
delete a.test1
print(("test1" in a) + "\n")  // expect: false
print(delete a.deleteme)      // expect: now
print("\n")
print(a.len() + "\n")         // expect: 0
