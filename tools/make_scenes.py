#!/usr/bin/env python3
"""Writes the main scene: interface, controller, player and camera (stages: make_courses.py)."""
import argparse
import json
import os

import game_tables

SCREEN_W, SCREEN_H = 1080, 1920

# Palette of the interface: bright, friendly, high contrast on blue water.
WHITE = [1, 1, 1, 1]
INK = [0.13, 0.17, 0.27, 1]
MUTED = [0.38, 0.44, 0.55, 1]
ORANGE = [1.0, 0.55, 0.15, 1]
ORANGE_DARK = [0.78, 0.36, 0.06, 1]
GREEN = [0.2, 0.78, 0.36, 1]
GREEN_DARK = [0.1, 0.5, 0.22, 1]
BLUE = [0.15, 0.55, 0.95, 1]
GOLD = [1.0, 0.8, 0.2, 1]
CORAL = [0.95, 0.3, 0.25, 1]
ROW = [0.93, 0.95, 0.98, 1]
CLEAR = [1, 1, 1, 0]
BLACK = [0, 0, 0, 1]
# The tallest share of the screen a racer's label or flag takes, however near the camera.
LABEL_MAX = 0.035
# The ring round texts drawn straight over the world, which may be pale sky or white foam.
OUTLINE = [0.05, 0.07, 0.14, 1]
HIGHLIGHT = [0.33, 0.63, 0.98, 1]

CONTROLLER = "GameController"
PLAYER = "Player"
ROBOT = "RobotRacer"

# The robots' looks, worn in turn: board, body (shirt) and hair materials.
LOOKS = [
    ("board_blue", "body_teal", "hair_blonde"),
    ("board_green", "body_purple", "hair_red"),
    ("board_pink", "body_sun", "hair_dark"),
    ("board_red", "body_lime", "hair_brown"),
    ("board_orange", "body_coral", "hair_silver"),
]

# The robots' own tuning, measured headless on level 1 (see assets/prefabs/README.md).
ROBOT_TUNING = dict(MaxForce=16.5, MinForce=16.0, AccelerationForce=0.05, AISpeedAdd=5.0,
                    RotateSpeed=5.0, MaxRotateSpeed=15.0, MaxForwardSpeed=33.0)
ROBOT_DRAG = 0.5

# The game's own tag and layer tables (game/core/Tags.h, Layers.h).
TAGS = game_tables.tags()
LAYERS = game_tables.layers()


# ---------------------------------------------------------------------------------------------
# Scene file building blocks

def obj(name, components=(), children=(), **placement):
    o = {"name": name}
    for key in ("tag", "layer", "active", "position", "rotation", "scale"):
        if key in placement:
            o[key] = placement[key]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **fields):
    c = {"type": kind}
    c.update(fields)
    return c


def ref(path, component=None):
    r = {"object": path}
    if component:
        r["component"] = component
    return r


def mesh(kind, materials, skinned=False):
    return comp("SkinnedMeshRenderer" if skinned else "MeshRenderer",
                mesh="builtin/" + kind, sharedMaterials=list(materials))


def part(name, kind, material, position, scale, rotation=None, skinned=False, extra=()):
    placement = {"position": position, "scale": scale}
    if rotation:
        placement["rotation"] = rotation
    mats = material if isinstance(material, list) else [material]
    return obj(name, [mesh(kind, mats, skinned), *extra], **placement)


def particles(color, direction, rate=30.0, lifetime=0.6, speed=3.0, size=0.3, spread=25.0,
              looping=True):
    return comp("ParticleEffect", playOnEnable=True, looping=looping, rate=rate, lifetime=lifetime,
                speed=speed, size=size, color=color, direction=direction, spread=spread)


# ---------------------------------------------------------------------------------------------
# Interface building blocks (reference screen 1080 x 1920, y down)

def rect_fill(inset=(0, 0)):
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                anchoredPosition=[0, 0], sizeDelta=[-inset[0], -inset[1]])


def rect_screen(cx, cy, w, h, anchor_y=0.5):
    """An element centred at (cx, cy) in screen pixels, inside a full-screen parent. It hangs
    from the parent's top edge, middle or bottom edge (anchor_y 0, 0.5, 1), so that taller or
    shorter screens keep the HUD at the top and the buttons at the bottom."""
    return comp("RectTransform", anchorMin=[0.5, anchor_y], anchorMax=[0.5, anchor_y],
                pivot=[0.5, 0.5], anchoredPosition=[cx - SCREEN_W / 2, cy - SCREEN_H * anchor_y],
                sizeDelta=[w, h])


def rect_corner(cx, cy, w, h):
    """Hangs from the parent's top left corner."""
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0.5, 0.5],
                anchoredPosition=[cx, cy], sizeDelta=[w, h])


def rect_local(dx, dy, w, h):
    """Offset from the parent element's centre."""
    return comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], pivot=[0.5, 0.5],
                anchoredPosition=[dx, dy], sizeDelta=[w, h])


def image(color, radius=0.0, raycast=False, sprite=None, filled=None, fill_amount=None):
    c = comp("Image", color=color, raycastTarget=raycast, cornerRadius=radius)
    if sprite:
        c["sprite"] = sprite
    if filled is not None:
        c["filled"] = filled
    if fill_amount is not None:
        c["fillAmount"] = fill_amount
    return c


def text(content, size, color=WHITE, bold=True, align=1, outline=0):
    c = comp("Text", text=content, fontSize=size, color=color, alignment=align, bold=bold,
             raycastTarget=False)
    if outline:
        c.update(outline=outline, outlineColor=OUTLINE)
    return c


def label(name, rt, content, size, color=WHITE, bold=True, align=1, children=(), active=True,
          outline=0):
    return obj(name, [rt, text(content, size, color, bold, align, outline)], children,
               active=active)


def panel(name, rt, color, radius=0.0, raycast=False, children=(), extra=(), active=True,
          sprite=None):
    return obj(name, [rt, image(color, radius, raycast, sprite), *extra], children, active=active)


def button(name, cx, cy, w, h, caption, operation, color, shadow, anchor_y=0.5, font=80,
           target=(CONTROLLER, "SurfingPlay")):
    """A raised, pill-shaped button: its shadow first (drawn under it, taking no input), then
    the button with its caption; a press calls `operation` on `target` (object path, type).
    Returns both objects."""
    under = panel(name + "Shadow", rect_screen(cx, cy + 14, w, h, anchor_y), shadow, h / 2)
    target = ref(*target)
    press = comp("Button", target=target, operation=operation, interactable=True)
    face = panel(name, rect_screen(cx, cy, w, h, anchor_y), color, h / 2, raycast=True,
                 extra=[press],
                 children=[label("Label", rect_fill(), caption, font)])
    return [under, face]


def badge(name, cx, cy, size, color, text_name, content, text_color, anchor_y=0.5):
    """A round badge holding one short text (a level number)."""
    return panel(name, rect_screen(cx, cy, size, size, anchor_y), color, size / 2,
                 children=[label(text_name, rect_fill(), content, size * 0.55, text_color)])


# ---------------------------------------------------------------------------------------------
# Main scene

def controller():
    ui = "Canvas/"
    play = comp(
        "SurfingPlay",
        GameCamera=ref("Main Camera", "GameCamera"),
        Continue=ref(ui + "Continue"),
        LevelProgress=ref(ui + "LevelProgress/Fill", "Image"),
        LowLevel=ref(ui + "LevelProgress/LowBadge/LowLevel", "Text"),
        HighLevel=ref(ui + "LevelProgress/HighBadge/HighLevel", "Text"),
        Success=ref(ui + "Success"),
        Player=ref(PLAYER, "Hero"),
        Logo=ref(ui + "Logo"),
        RankSelf=ref(ui + "RankSelf", "Text"),
        DistanceText=ref(ui + "DistanceText", "Text"),
        SpeedScreenEffect=ref(ui + "SpeedScreenEffect"),
        NameField=ref(ui + "NameField", "InputField"),
        CountDown=ref(ui + "CountDown"),
        Guide=ref(ui + "Logo/Guide"),
        TouchPad=ref(ui + "TouchPad", "TouchPad"),
    )
    race = comp("PlayerManager", PlayerPrefab=ROBOT, Player=ref(PLAYER), PlayerNum=3,
                BoardsMaterial=[look[0] for look in LOOKS],
                HerosMaterial=[look[1] for look in LOOKS],
                HairsMaterial=[look[2] for look in LOOKS], NameLib="robot_names")
    return obj(CONTROLLER, [play, race])


def spray_effect(name, side):
    """Steering spray thrown out on the outside of the turn: `side` is +1 for the right."""
    s = float(side)
    foam = [1, 1, 1, 0.9]
    return obj(name, [particles(foam, [s, 0.8, -0.3], rate=50, lifetime=0.5, speed=4, size=0.3)],
               [obj("SprayHigh", [particles(foam, [s, 1.4, -0.2], rate=30, lifetime=0.45,
                                            speed=5, size=0.2)]),
                obj("SprayLow", [particles([0.85, 0.95, 1, 0.8], [s, 0.3, -0.6], rate=35,
                                           lifetime=0.6, speed=3, size=0.4)])],
               position=[0.5 * s, 0.1, -0.2])


def player():
    tuning = dict(MaxForce=10.0, MinForce=0.1, AccelerationForce=0.05, AISpeedAdd=5.0,
                  RotateSpeed=5.0, MaxRotateSpeed=15.0, MaxForwardSpeed=33.0)
    return surfer(PLAYER, PLAYER + "/", TAGS["kPlayer"], tuning, drag=0.1, robot=False)


def robot_template():
    """The robot racer: the player's kind of surfer with its own tuning, a body in parts that
    shows its look's colours, and its name, flag and rank over its head."""
    return surfer(ROBOT, "", TAGS["kEnemy"], ROBOT_TUNING, drag=ROBOT_DRAG, robot=True)


def surfer_model(robot):
    """The surfer's model: parts are siblings, so no part's scale stretches another."""
    return [
        # Board: a capsule laid along z and flattened.
        part("Board", "capsule", LOOKS[0][0] if robot else "board_yellow", [0, 0.08, 0],
             [0.95, 1.2, 0.14], [90, 0, 0]),
        part("BoardStripe", "cube", "board_stripe", [0, 0.152, 0], [0.12, 0.01, 2.0]),
        part("LegL", "capsule", "skin", [-0.17, 0.5, 0], [0.2, 0.35, 0.2], [0, 0, -6]),
        part("LegR", "capsule", "skin", [0.17, 0.5, 0], [0.2, 0.35, 0.2], [0, 0, 6]),
        part("Shorts", "capsule", "shorts_navy", [0, 0.86, 0.01], [0.52, 0.17, 0.34]),
        # Slot 0 draws the suit, slot 1 carries the body colour and slot 2 the hair colour that
        # a racer's look copies in; the robots' body mesh has a part for each slot.
        part("Body", "capsule", ["body_coral", "body_coral", "hair_dark"], [0, 1.22, 0.02],
             [0.5, 0.36, 0.32], [12, 0, 0], skinned=True) if not robot else
        obj("Body", [comp("SkinnedMeshRenderer", mesh="surfer_body",
                          sharedMaterials=["skin", LOOKS[0][1], LOOKS[0][2]])]),
        part("ArmL", "capsule", "skin", [-0.55, 1.36, 0.06], [0.16, 0.32, 0.16], [0, 0, 110]),
        part("ArmR", "capsule", "skin", [0.55, 1.36, 0.06], [0.16, 0.32, 0.16], [0, 0, -110]),
        part("Head", "sphere", "skin", [0, 1.82, 0.1], [0.42, 0.42, 0.42]),
        part("Hair", "sphere", LOOKS[0][2] if robot else "hair_dark", [0, 1.94, 0.06],
             [0.46, 0.26, 0.46], skinned=True),
    ]


def surfer(name, p, tag, tuning, drag, robot):
    """A surfer; `p` is the prefix of the paths that its references use (its name and a slash
    in a scene, nothing in a template)."""
    foam = [1, 1, 1, 0.85]
    own = p[:-1] if p else ""
    hero = comp(
        "Hero",
        Board=ref(own, "Rigidbody"),
        **tuning,
        p1=ref(p + "Trail1", "ParticleEffect"),
        p2=ref(p + "Trail2", "ParticleEffect"),
        p3=ref(p + "Trail3", "ParticleEffect"),
        LeftMoveEffect=ref(p + "LeftMoveEffect"),
        RightMoveEffect=ref(p + "RightMoveEffect"),
        Render=ref(p + "Body", "SkinnedMeshRenderer"),
        HairRender=ref(p + "Hair", "SkinnedMeshRenderer"),
        BoardRender=ref(p + "Board", "MeshRenderer"),
        FlagName=ref(p + "FlagName"),
        Flag=ref(p + "FlagName/Flag", "SpriteRenderer"),
        Name=ref(p + "FlagName/Name", "TextLabel"),
        Rank=ref(p + "Rank", "TextLabel"),
        crown=ref(p + "crown"),
    )
    # Turning about y and z is frozen from the start, so that a bump from a rival cannot yaw a
    # surfer off the course before its first flight (a landing freezes the same two axes).
    body = comp("Rigidbody", mass=1.0, drag=drag, angularDrag=0.05, useGravity=True,
                isKinematic=False, freezeRotationX=False, freezeRotationY=True,
                freezeRotationZ=True)
    # The box spans the board and the rider's feet; its bottom is the object's origin, so the
    # surfer stands on the water at y = 0.
    shape = comp("BoxCollider", size=[1.0, 0.6, 2.4], center=[0, 0.3, 0], isTrigger=False,
                 friction=0.05, bounciness=0.0)
    animator = comp("Animator", controller="surfer")

    model = surfer_model(robot)
    effects = [
        obj("Trail1", [particles(foam, [0, 0.5, -1], rate=40, lifetime=0.7, speed=3, size=0.35,
                                 spread=20)], position=[0, 0.1, -1.3]),
        obj("Trail2", [particles(foam, [-0.6, 0.6, -1], rate=25, lifetime=0.6, speed=3,
                                 size=0.28)], position=[-0.4, 0.1, -1.1]),
        obj("Trail3", [particles(foam, [0.6, 0.6, -1], rate=25, lifetime=0.6, speed=3,
                                 size=0.28)], position=[0.4, 0.1, -1.1]),
        # Moving left throws the spray out to the right, and the other way round.
        spray_effect("LeftMoveEffect", +1),
        spray_effect("RightMoveEffect", -1),
    ]
    labels = [
        obj("FlagName", children=[
            obj("Flag", [comp("SpriteRenderer", sprite="flag/0", color=WHITE, size=[0.64, 0.4],
                              billboard=True, keepOnScreen=True, onTop=not robot,
                              maxScreenHeight=LABEL_MAX)],
                position=[0, 0.45, 0]),
            obj("Name", [comp("TextLabel", text="", fontSize=0.45, color=WHITE,
                              billboard=True, keepOnScreen=True, onTop=not robot,
                              maxScreenHeight=LABEL_MAX)]),
        ], position=[0, 2.7, 0]),
        # Over the player it marks which surfer is yours once the ranking starts; over a robot,
        # above its flag, it shows the robot's place.
        # Every label stays inside the screen; the player's are drawn over everything, so
        # that no robot or robot's label ever hides "YOU".
        obj("Rank", [comp("TextLabel", text="" if robot else "YOU", fontSize=0.5, color=GOLD,
                          billboard=True, keepOnScreen=True, onTop=not robot,
                              maxScreenHeight=LABEL_MAX)],
            position=[0, 3.75 if robot else 2.75, 0]),
        obj("crown", children=[
            part("Band", "cylinder", "gold", [0, 0, 0], [0.36, 0.06, 0.36]),
            part("TipFront", "sphere", "gold", [0, 0.1, 0.16], [0.09, 0.09, 0.09]),
            part("TipLeft", "sphere", "gold", [-0.14, 0.1, -0.08], [0.09, 0.09, 0.09]),
            part("TipRight", "sphere", "gold", [0.14, 0.1, -0.08], [0.09, 0.09, 0.09]),
        ], position=[0, 2.12, 0.06]),
    ]
    return obj(name, [body, shape, hero, animator], model + effects + labels, tag=tag,
               position=[0, 0, 0])


def camera():
    cam = comp("Camera", fieldOfView=60.0, nearPlane=0.3, farPlane=600.0,
               background=[0.55, 0.8, 0.97, 1])
    follow = comp("GameCamera", FollowObj=ref(PLAYER))
    # The bend is measured from the camera, so the course falls away ahead of the player
    # wherever the race has got to.
    curver = obj("WorldCurver", [comp("WorldCurver", curveStrength=0.0015, FlatThreshold=15.0)])
    return obj("Main Camera", [cam, follow], [curver], position=[0, 6, -10], rotation=[20, 0, 0])


def bumps():
    """The splash of a knock or a crash landing (one burst, moved to where it happens) and what
    sets it off and shakes the view."""
    spray = comp("ParticleEffect", playOnEnable=False, looping=False, rate=160.0, lifetime=0.55,
                 speed=5.5, size=0.4, color=[0.92, 0.97, 1.0, 0.9], direction=[0, 1, 0],
                 spread=75.0, duration=0.15)
    watch = comp("Bumps", Player=ref(PLAYER, "Hero"), View=ref("Main Camera", "Camera"),
                 Splash=ref("BumpSplash", "ParticleEffect"),
                 KnockSound=ref("Bumps/Knock", "AudioSource"),
                 SplashSound=ref("Bumps/Splosh", "AudioSource"))
    # Sources of their own, so a knock never cuts off the sound player's effect.
    knock = comp("AudioSource", clip="bump", volume=0.7, loop=False, playOnEnable=False,
                 spatial=False)
    splosh = comp("AudioSource", clip="splash", volume=0.7, loop=False, playOnEnable=False,
                  spatial=False)
    return [obj("BumpSplash", [spray]),
            obj("Bumps", [watch], [obj("Knock", [knock]), obj("Splosh", [splosh])])]


def light():
    return obj("Light", [comp("DirectionalLight", color=[1, 0.97, 0.9, 1], intensity=1.1,
                              ambient=[0.45, 0.5, 0.58, 1])], rotation=[50, -30, 0])


def sound_player():
    src = comp("AudioSource", clip=None, volume=0.8, loop=False, playOnEnable=False,
               spatial=False)
    return obj("AudioManager", [src, comp("AudioManager")])


def sea_sound():
    """The surf under the start screen and the race: a source of its own, never the sound
    player, and quiet beside the effects."""
    src = comp("AudioSource", clip="surf_loop", volume=0.22, loop=True, playOnEnable=False,
               spatial=False)
    return obj("SeaSound", [src, comp("SeaSound")])


def sound_toggle(name, cx, cy, anchor_y=0.5):
    """A round button that turns all sound on or off, showing which it is."""
    own = comp("SoundSwitch", OnIcon=ref(name + "/On"), OffIcon=ref(name + "/Off"))
    press = comp("Button", target=ref(name, "SoundSwitch"), operation="toggle",
                 interactable=True)
    leaf = name.split("/")[-1]
    return obj(leaf, [rect_screen(cx, cy, 120, 120, anchor_y), image(BLUE, 60, raycast=True),
                      press, own], [
        obj("On", [rect_fill(), image(WHITE, sprite="ui/sound_on")]),
        obj("Off", [rect_fill(), image(WHITE, sprite="ui/sound_off")], active=False),
    ])


def hud():
    progress = obj("LevelProgress", [rect_screen(540, 140, 780, 110, anchor_y=0)], [
        panel("Bar", rect_local(0, 0, 580, 40), [0, 0, 0, 0.3], 20),
        # The progress bar proper: filled from the left, empty at the start.
        obj("Fill", [rect_local(0, 0, 568, 28),
                     image([0.45, 0.92, 0.3, 1], 14, filled=True, fill_amount=0.0)]),
        obj("LowBadge", [rect_local(-340, 0, 104, 104), image(WHITE, 52)],
            [label("LowLevel", rect_fill(), "1", 56, BLACK)]),
        obj("HighBadge", [rect_local(340, 0, 104, 104), image(GOLD, 52)],
            [label("HighLevel", rect_fill(), "2", 56, BLACK)]),
    ])
    # The number is right-aligned so that its suffix can sit just after it.
    rank = label("RankSelf", rect_corner(130, 300, 160, 160), "1", 140, WHITE, align=2,
                 children=[label("Suffix", rect_local(136, -30, 100, 70), "st", 56, WHITE,
                                 align=0, outline=4)],
                 active=False, outline=7)
    # A diagnostic readout the game keeps writing; players should not see it.
    debug = label("DistanceText", rect_corner(210, 36, 400, 40), "", 22, [1, 1, 1, 0.0],
                  bold=False, align=0)
    return [progress, rank, debug]


def start_screen():
    logo = obj("Logo", [rect_fill()], [
        panel("BannerShadow", rect_screen(540, 576, 860, 330), ORANGE_DARK, 70),
        panel("Banner", rect_screen(540, 560, 860, 330), ORANGE, 70),
        panel("BannerShine", rect_screen(540, 455, 800, 100), [1, 1, 1, 0.18], 50),
        label("Title", rect_screen(540, 535, 860, 240), "Swell", 210),
        label("Tagline", rect_screen(540, 675, 860, 70), "ONE-FINGER SURF RACE", 44,
              [1, 0.95, 0.82, 1]),
        # The start button belongs to the start screen, so it hides with the logo when the
        # countdown begins and comes back with it.
        *button("StartButton", 540, 1560, 600, 180, "START", "onStartClicked", GREEN,
                GREEN_DARK, font=86),
        guide(),
        sound_toggle("Canvas/Logo/SoundButton", 990, 262, anchor_y=0),
    ])
    name_field = obj("NameField", [
        rect_screen(540, 1300, 720, 130),
        image([1, 1, 1, 0.96], 65, raycast=True),
        comp("InputField", text="", characterLimit=12, placeholder="Your name",
             textComponent=ref("Canvas/NameField/Text", "Text")),
        comp("NameMemory"),
    ], [label("Text", rect_fill((60, 0)), "", 56, INK, bold=True)])
    return [logo, name_field]


def countdown():
    # White tints: the countdown fades both colours to clear white and back to opaque white,
    # so the badge's colour is in its sprite.
    return obj("CountDown", [rect_screen(540, 820, 300, 300), image(WHITE, sprite="ui/badge")],
               [label("Count", rect_fill(), "3", 90, WHITE)], active=False)


def guide():
    """The first-run guide: a card over the title with its own start button. It lives inside the
    start screen, so pressing the ordinary start button hides it with the logo for the race (it
    comes back with the next start screen until its own button dismisses it for good). No
    backdrop: the name field and the start button below stay usable and uncovered."""
    guide_panel = comp("GuidePanel", NameField=ref("Canvas/NameField", "RectTransform"),
                       NameSlot=ref("Canvas/Logo/Guide/NameSlot", "RectTransform"))
    return obj("Guide", [rect_fill(), guide_panel], [
        panel("Card", rect_screen(540, 735, 900, 810), WHITE, 60),
        label("Header", rect_screen(540, 420, 820, 100), "How to surf", 76, ORANGE),
        label("HowTo", rect_screen(540, 520, 840, 70), "Hold to speed up, drag to steer", 44,
              INK),
        obj("HoldIcon", [rect_screen(250, 630, 100, 100), image(BLUE, 50)],
            [label("Glyph", rect_fill(), "1", 56)]),
        label("HoldTip", rect_screen(640, 630, 640, 90), "Hold the screen: faster!", 40,
              MUTED, align=0),
        obj("DragIcon", [rect_screen(250, 750, 100, 100), image(ORANGE, 50)],
            [label("Glyph", rect_fill(), "2", 56)]),
        label("DragTip", rect_screen(640, 750, 640, 90), "Drag left or right: steer", 40,
              MUTED, align=0),
        # Where the name field sits while the guide shows, so a newcomer types a name first.
        obj("NameSlot", [rect_screen(540, 880, 720, 130)]),
        *button("GuideStartButton", 540, 1035, 520, 140, "GOT IT, GO!", "onGuideStartClicked",
                ORANGE, ORANGE_DARK, font=64),
    ])


def continue_panel():
    return obj("Continue", [rect_fill()], [
        panel("Dim", rect_fill(), [0, 0, 0, 0.5], raycast=True),
        panel("Card", rect_screen(540, 860, 860, 640), WHITE, 60),
        label("Header", rect_screen(540, 660, 800, 130), "Wiped out!", 100, CORAL),
        label("Message", rect_screen(540, 820, 800, 80), "Give it another go!", 52, MUTED),
        *button("ContinueButton", 540, 1030, 560, 170, "TRY AGAIN", "continueThisLevel", GREEN,
                GREEN_DARK, font=72),
        # Its own sting as the card comes up, beside whatever effect the sound player plays.
        obj("Sting", [comp("AudioSource", clip="continue_sting", volume=0.6, loop=False,
                           playOnEnable=True, spatial=False)]),
    ], active=False)


def success_panel():
    rows = []
    refs = []
    for place, y in ((2, 790), (3, 900), (4, 1010)):
        rows.append(panel("Row%dBack" % place, rect_screen(540, y, 760, 96), ROW, 48))
        rows.append(label("Rank%d" % place, rect_screen(540, y, 680, 96), "%d." % place, 54,
                          MUTED, align=0,
                          children=[label("Name", rect_local(60, 0, 560, 96), "-", 52, INK,
                                          align=0)]))
        refs.append(ref("Canvas/Success/Rank%d" % place, "Text"))
    result = comp("Success", FirstName=ref("Canvas/Success/Winner/FirstName", "Text"),
                  RankNames=refs, CurLevel=ref("Canvas/Success/CurBadge/CurLevel", "Text"),
                  NextLevel=ref("Canvas/Success/NextBadge/NextLevel", "Text"))
    times = comp("BestTime", Time=ref("Canvas/Success/Times/Time", "Text"),
                 Best=ref("Canvas/Success/Times/Best", "Text"),
                 NewBest=ref("Canvas/Success/NewBest"),
                 Rows=[ref("Canvas/Success/Winner", "Image")] +
                 [ref("Canvas/Success/Row%dBack" % place, "Image") for place in (2, 3, 4)],
                 Highlight=HIGHLIGHT)
    return obj("Success", [rect_fill(), result, times], [
        panel("Dim", rect_fill(), [0, 0, 0, 0.5], raycast=True),
        panel("Card", rect_screen(540, 935, 900, 1190), WHITE, 60),
        label("Header", rect_screen(540, 470, 820, 130), "FINISH!", 110, ORANGE),
        # A stamp over the card's corner when this finish beat the level's best.
        obj("NewBest", [rect_screen(820, 385, 300, 84), image(CORAL, 42)],
            [label("Label", rect_fill(), "NEW BEST!", 44, WHITE)], active=False),
        obj("Winner", [rect_screen(540, 640, 780, 130), image(GOLD, 65)], [
            label("Place", rect_local(-300, 0, 120, 130), "1.", 66, WHITE, align=0),
            label("FirstName", rect_local(40, 0, 560, 130), "-", 64, WHITE, align=0),
        ]),
        *rows,
        result_times(),
        label("LevelCaption", rect_screen(540, 1165, 800, 60), "Level complete", 44, MUTED),
        badge("CurBadge", 400, 1250, 110, BLUE, "CurLevel", "1", WHITE),
        label("Arrow", rect_screen(540, 1250, 120, 110), ">>", 60, MUTED),
        badge("NextBadge", 680, 1250, 110, ORANGE, "NextLevel", "2", WHITE),
        *button("NextButton", 540, 1410, 560, 170, "NEXT LEVEL", "nextLevel", GREEN, GREEN_DARK,
                font=72),
    ], active=False)


def result_times():
    """This finish and the level's best, on one line between the places and the level."""
    return obj("Times", [rect_screen(540, 1095, 760, 60)], [
        label("Time", rect_local(-190, 0, 380, 60), "", 44, INK),
        label("Best", rect_local(190, 0, 380, 60), "", 44, MUTED),
    ])


def trick_feedback():
    """A popup over the surfer for each trick, and the gold counter beside the rank."""
    # Over the open world, sky or foam alike: ringed in the dark outline, as the rank is.
    popup = label("TrickPopup", rect_screen(540, 720, 900, 140), "", 96, GOLD, active=False,
                  outline=6)
    coin = obj("Coin", [rect_local(-60, 0, 80, 80), image(GOLD, 40)],
               [label("Shine", rect_local(-10, -10, 30, 30), "", 10)])
    gold = obj("GoldCounter", [rect_screen(450, 300, 240, 110, anchor_y=0)], [
        panel("Back", rect_fill(), [0, 0, 0, 0.25], 55),
        coin,
        label("Count", rect_local(40, 0, 120, 100), "0", 64, WHITE, align=0, outline=4),
    ], active=False)
    tricks = comp("TrickPopups", Player=ref(PLAYER, "Hero"),
                  Popup=ref("Canvas/TrickPopup", "Text"), GoldCounter=ref("Canvas/GoldCounter"),
                  GoldCount=ref("Canvas/GoldCounter/Count", "Text"))
    return [popup, gold, obj("Tricks", [tricks])]


def tap_cue():
    """"TAP!" over the touch area while the held finger no longer counts (a crash landing
    cancelled the press), until the next pointer down; it takes no input itself."""
    cue = label("TapCue", rect_screen(540, 1730, 700, 220), "TAP!", 170, GOLD, active=False,
                outline=8)
    watch = comp("TapCue", Player=ref(PLAYER, "Hero"), Pad=ref("Canvas/TouchPad", "TouchPad"),
                 Cue=ref("Canvas/TapCue", "Text"))
    return [cue, obj("TapWatch", [watch])]


def ghost_toggle(cx, cy):
    """The pause card's switch for the best run's ghost: a pill saying which it is."""
    name = "Canvas/Pause/PauseCard/GhostButton"
    press = comp("Button", target=ref("Ghost", "GhostRide"), operation="toggle",
                 interactable=True)
    return obj("GhostButton", [rect_screen(cx, cy, 280, 120), image(BLUE, 60, raycast=True),
                               press], [
        label("On", rect_fill(), "GHOST ON", 44),
        label("Off", rect_fill(), "GHOST OFF", 44, active=False),
    ])


def pause_menu():
    """The pause button in the top corner (shown while a countdown or race runs) and the card
    it opens, over everything else."""
    menu = ("Canvas/Pause", "PauseMenu")
    press = comp("Button", target=ref(*menu), operation="pause", interactable=True)
    pause_button = obj("PauseButton", [rect_screen(990, 262, 120, 120, anchor_y=0),
                                       image([0, 0, 0, 0.3], 60, raycast=True), press],
                       [obj("Icon", [rect_fill(), image(WHITE, sprite="ui/pause")])],
                       active=False)
    card = obj("PauseCard", [rect_fill()], [
        panel("Dim", rect_fill(), [0, 0, 0, 0.5], raycast=True),
        panel("Card", rect_screen(540, 900, 820, 760), WHITE, 60),
        label("Header", rect_screen(540, 640, 760, 130), "Paused", 100, BLUE),
        *button("ResumeButton", 540, 820, 560, 160, "RESUME", "resume", GREEN, GREEN_DARK,
                font=68, target=menu),
        *button("RestartButton", 540, 1010, 560, 160, "RESTART LEVEL", "restart", ORANGE,
                ORANGE_DARK, font=56, target=menu),
        sound_toggle("Canvas/Pause/PauseCard/CardSoundButton", 390, 1170),
        ghost_toggle(610, 1170),
    ], active=False)
    return obj("Pause", [rect_fill(), comp("PauseMenu", PauseButton=ref("Canvas/Pause/PauseButton"),
                                           Card=ref("Canvas/Pause/PauseCard"))],
               [pause_button, card])


def canvas():
    # Drawn first so that every button lies over it. Enabled from the start, so that a finger
    # put down during the countdown already counts when the race starts.
    pad = obj("TouchPad", [rect_fill(), image(CLEAR, raycast=True),
                           comp("TouchPad", MainPlayer=ref(PLAYER, "Hero"))])
    speed = panel("SpeedScreenEffect", rect_fill(), [1, 1, 1, 0.55], sprite="ui/speed_lines",
                  active=False)
    children = [pad, speed, *hud(), *trick_feedback(), *tap_cue(), *start_screen(), countdown(),
                continue_panel(), success_panel(), pause_menu()]
    return obj("Canvas", [rect_fill()], children)


def analytics():
    # Both back-ends move their objects among those that survive scene loads.
    return [obj("Analysis", [comp("Analysis")]), obj("GAWrapper", [comp("GAWrapper")])]


def ghostly(o):
    """A model part drawn in the ghost's one translucent material, unskinned (the ghost has no
    animator)."""
    out = dict(o)
    out["components"] = [dict(c, type="MeshRenderer", sharedMaterials=["ghost"] * len(
        c["sharedMaterials"])) if c["type"].endswith("MeshRenderer") else c
        for c in o["components"]]
    if "children" in o:
        out["children"] = [ghostly(child) for child in o["children"]]
    return out


def ghost():
    """The best run's ghost: the player's model in one translucent material, with no body, no
    label and no place, moved along the kept run by GhostRide."""
    ride = comp("GhostRide", Model=ref("Ghost/Model"),
                OnIcon=ref("Canvas/Pause/PauseCard/GhostButton/On"),
                OffIcon=ref("Canvas/Pause/PauseCard/GhostButton/Off"))
    model = [ghostly(o) for o in surfer_model(robot=False)]
    return obj("Ghost", [ride], [obj("Model", [], model, active=False)])


def main_scene():
    return {"name": "main",
            "objects": [controller(), player(), ghost(), camera(), *bumps(), light(),
                        sound_player(), sea_sound(), canvas()]
            + analytics()}


# ---------------------------------------------------------------------------------------------
# Output: indented JSON with short lists and small objects kept on one line.

def dumps(value, indent=0):
    flat = json.dumps(value)
    if len(flat) + indent <= 96 and not (isinstance(value, dict) and
                                         ("children" in value or "components" in value)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + dumps(v, indent + 2) for v in value) + "\n" + \
            " " * indent + "]"
    if isinstance(value, dict):
        return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + dumps(v, indent + 2)
                                  for k, v in value.items()) + "\n" + " " * indent + "}"
    return flat


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(dumps(data) + "\n")
    os.replace(tmp, path)
    print(os.path.relpath(path))


# The stage scenes come from the course files: tools/make_courses.py.
SCENES = {"main": main_scene}
PREFABS = {ROBOT: robot_template}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Write the scene files %s (interface layout for a 1080 x 1920 screen) and "
        "the templates %s." % (", ".join(SCENES), ", ".join(PREFABS)))
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "scenes"),
                        help="scenes folder (default: assets/scenes)")
    parser.add_argument("--prefabs", default=None,
                        help="templates folder (default: prefabs/ beside the scenes folder)")
    parser.add_argument("names", nargs="*", help="only these scenes and templates (default: all)")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in SCENES and n not in PREFABS]
    if unknown:
        parser.error("unknown scene(s): %s" % ", ".join(unknown))
    prefabs = args.prefabs or os.path.join(os.path.dirname(os.path.abspath(args.out)), "prefabs")
    for folder, files in ((args.out, SCENES), (prefabs, PREFABS)):
        os.makedirs(folder, exist_ok=True)
        for name in files:
            if not args.names or name in args.names:
                write(os.path.join(folder, name + ".json"), files[name]())


if __name__ == "__main__":
    main()
