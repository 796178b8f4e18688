// An uncaught throw ends the script with a runtime error.
print("start\n") // expect: start
throw "custom failure"
print("never\n")
// expect runtime error: custom failure
