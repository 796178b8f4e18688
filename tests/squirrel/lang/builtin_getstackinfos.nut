// getstackinfos returns a table per stack level, null past the end.
function named() {
    local infos = getstackinfos(1)
    return typeof infos.func + " " + typeof infos.line + " " + typeof infos.src + " " + typeof infos.locals
}
print(named() + "\n") // expect: string integer string table
print(getstackinfos(1000) + "\n") // expect: (null : 0x(nil))
