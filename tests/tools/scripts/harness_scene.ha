# A view, a light, a sphere and a bi-linear patch behind it.
set resolution 64 48 1 1
set view [0 0 10] [0 0 0] [0 1 0] pers 40
set clipping 1 30
lamp = create light "point"
set light arg lamp "location" [0 0 10]
set light list 1 [lamp]
ball = create sphere [0 0 0] 1
red = create state
set reflectance component red "matte"
set colour arg red "colour" [1 0 0]
set primitive state ball red
floor = create bilinear patch n [-3 -3 -2  3 -3 -2  -3 3 -2  3 3 -2]
grey = create state
set reflectance component grey "matte"
set colour arg grey "colour" [0.5 0.5 0.5]
set primitive state floor grey
set primitive list 2 [ball floor]
set render mode full
render image y
# Everything made is given back.
delete primitive list
delete state red
delete state grey
set light list 0 []
delete light lamp
quit
