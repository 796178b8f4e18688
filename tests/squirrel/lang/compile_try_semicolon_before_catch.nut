// The statement after try is followed by catch at once: a semicolon between them is refused. // expect compile error: line = (2) column = (16) : error expected 'catch'
try print("x"); catch (e) print(e)
