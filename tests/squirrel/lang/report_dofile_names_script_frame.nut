// A script that dofile runs fails in its 'return g()': the report names its main() frame, then dofile's
// (it used to show dofile() as the failing script's caller with the script's frame gone).
local text = "local a = 1\nfunction g() { throw \"inner\" }\nreturn g()\n"
local out = file("inner.nut", "w")
foreach (c in text) out.writen(c, 'b')
out.close()
dofile("inner.nut")
// expect runtime error: inner
// expect stderr: *FUNCTION [g()] inner.nut line [2]
// expect stderr: *FUNCTION [main()] inner.nut line [3]
// expect stderr: *FUNCTION [dofile()] NATIVE line [-1]
// expect stderr: [a] 1
