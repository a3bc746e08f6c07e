qz.on("line", function(length, colour, points)
  if length >= 7 then qz.game.speed{speed = 1} end
end)
qz.spawn(function() qz.wait(1) print("later") end)
