-- Plays every level from 4 on at double speed, as if F were pressed at its start.
qz.on("start", function(level)
    if level >= 4 then
        qz.game.speed{speed = 2}
        print("Level " .. level .. ": fast")
    end
end)
print("From level 4 on, levels start fast. Stop this script to go back to normal.")
