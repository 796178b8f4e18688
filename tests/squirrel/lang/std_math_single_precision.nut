// The math functions compute in single precision, as the C library's float functions do: their last
// bit may differ from the double result rounded (atan2, log10 here).
print(format("%.9g %.9g", atan2(6, -1.5), atan2(0.1, 0.7)) + "\n") // expect: 1.81577492 0.141897067
print(format("%.9g %.9g %.9g", log10(0.7), log10(3.0), log10(2.718)) + "\n") // expect: -0.154901981 0.477121234 0.434249461
print(format("%.9g %.9g %.9g", sin(0.5), exp(1.5), pow(2, 0.5)) + "\n") // expect: 0.47942555 4.48168898 1.41421354
print(atan2(6, -1.5) + "\n") // expect: 1.81577
