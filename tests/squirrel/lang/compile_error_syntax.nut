// A syntax error stops the script before anything runs.
print("never\n")
local = 5
// expect compile error: line = (3)
