// Version and size constants of the VM.
print(_versionnumber_ + "\n") // expect: 310
print(_version_ + "\n") // expect: Squirrel 3.1 stable
print(_charsize_ + " " + _intsize_ + " " + _floatsize_ + "\n") // expect: 1 8 4
