// Integer division truncates toward zero; % keeps the dividend's sign.
print(7 / 2 + "\n")    // expect: 3
print(-7 / 2 + "\n")   // expect: -3
print(7 % 3 + "\n")    // expect: 1
print(-7 % 3 + "\n")   // expect: -1
print(7 % -3 + "\n")   // expect: 1
print(7 / 2.0 + "\n")  // expect: 3.5
print(7.5 % 2 + "\n")  // expect: 1.5
print(1 / 4 + "\n")    // expect: 0
