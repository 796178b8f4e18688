// <=> orders numbers and strings.
print(((1 <=> 2) < 0) + "\n")    // expect: true
print((2 <=> 2) + "\n")          // expect: 0
print(((3 <=> 2) > 0) + "\n")    // expect: true
print((("a" <=> "b") < 0) + "\n") // expect: true
print(((2.5 <=> 1) > 0) + "\n")  // expect: true
