"""Walk a camera's feature tree from its Root category and print every
readable feature with its value, the way a feature browser would."""

import PyCorv


def show(node, depth=0):
    kind = PyCorv.GetInterfaceName(node)
    if kind == "ICategory":
        print("%s[%s]" % ("  " * depth, node.GetDisplayName()))
        for feature in PyCorv.CCategoryPtr(node).GetFeatures():
            show(feature.GetNode(), depth + 1)
    elif PyCorv.IsReadable(node) and kind != "ICommand":
        print("%s%s = %s" % ("  " * depth, node.GetName(), PyCorv.CValuePtr(node).ToString()))


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    if cameras.GetSize() == 0:
        print("no camera found")
        cameras.Clear()
        system.ReleaseInstance()
        return
    camera = cameras[0]
    camera.Init()
    nodemap = camera.GetNodeMap()
    print("%d nodes" % nodemap.GetNumNodes())
    show(nodemap.GetNode("Root"))
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
