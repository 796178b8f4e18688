// The system library: time, date, clock, getenv, remove, rename.
local t = time()
print(typeof t + " " + (t > 1000000000) + "\n") // expect: integer true
local d = date(0, 'u')
print(d.year + " " + d.month + " " + d.day + " " + d.hour + " " + d.min + " " + d.sec + "\n") // expect: 1970 0 1 0 0 0
print(d.wday + " " + d.yday + "\n") // expect: 4 0
local d2 = date(86400 * 365, 'u')
print(d2.year + " " + d2.yday + "\n") // expect: 1971 0
print(typeof date().year + "\n") // expect: integer
print(typeof clock() + "\n") // expect: float
print(getenv("Z64_SURELY_UNSET_VARIABLE") + "\n") // expect: (null : 0x(nil))
print(typeof getenv("PATH") + "\n") // expect: string
local f = file("sys_test.txt", "w")
f.writen('A', 'b')
f.close()
rename("sys_test.txt", "sys_test2.txt")
local r = "none"
try { file("sys_test.txt", "r") } catch (e) { r = "gone" }
print(r + "\n") // expect: gone
remove("sys_test2.txt")
try { remove("sys_test2.txt") } catch (e) { r = "remove failed" }
print(r + "\n") // expect: remove failed
print(system("exit 3") != 0) // expect: true
print("\n")
