// Integer modulo by zero raises an error that try/catch sees.
local z = 0
try { print(5 % z) } catch (e) { print("caught\n") } // expect: caught
try { print(5 / z) } catch (e) { print(e + "\n") }   // expect: division by zero
