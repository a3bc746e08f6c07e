local g = qz.info.game()
print(`level {g.level}, score {g.score}`)
