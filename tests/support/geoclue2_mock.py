'''A GeoClue2 stand-in for the location tests, a python-dbusmock template.

The Manager hands out clients; a client's Start publishes one Location object and announces it
with LocationUpdated, and its Stop is recorded. Parameters (all optional):
  level      the Manager's AvailableAccuracyLevel (default 4, a town); 0 is location switched off
  latitude, longitude, accuracy   the position (defaults: Zurich, 1000 m); "nan" is not-a-number
  refuse     true: Start fails with AccessDenied, as when the user says no
'''

import time

import dbus
from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'


def number(value):
    return float('nan') if value == 'nan' else float(value)


def load(mock, parameters):
    mock.position = {
        'latitude': number(parameters.get('latitude', 47.37)),
        'longitude': number(parameters.get('longitude', 8.54)),
        'accuracy': number(parameters.get('accuracy', 1000)),
    }
    mock.refuse = bool(parameters.get('refuse', False))
    mock.client_count = 0
    mock.location_count = 0
    mock.AddProperties(MAIN_IFACE, {
        'InUse': False,
        'AvailableAccuracyLevel': dbus.UInt32(parameters.get('level', 4)),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('GetClient', '', 'o', get_client),
        ('CreateClient', '', 'o', get_client),
        ('DeleteClient', 'o', '', ''),
        ('AddAgent', 's', '', ''),
    ])


def get_client(manager):
    manager.client_count += 1
    path = '/org/freedesktop/GeoClue2/Client/%d' % manager.client_count
    manager.AddObject(path, CLIENT_IFACE, {
        'Location': dbus.ObjectPath('/'),
        'DistanceThreshold': dbus.UInt32(0),
        'TimeThreshold': dbus.UInt32(0),
        'DesktopId': '',
        'RequestedAccuracyLevel': dbus.UInt32(0),
        'Active': False,
    }, [])
    client = mockobject.objects[path]
    client.manager = manager
    client.AddMethods(CLIENT_IFACE, [
        ('Start', '', '', start),
        ('Stop', '', '', stop),
    ])
    return dbus.ObjectPath(path)


def start(client):
    manager = client.manager
    if manager.refuse:
        raise dbus.exceptions.DBusException('Geolocation disabled for this program',
                                            name='org.freedesktop.DBus.Error.AccessDenied')
    manager.location_count += 1
    path = '/org/freedesktop/GeoClue2/Location/%d' % manager.location_count
    now = time.time()
    seconds = int(now)
    manager.AddObject(path, LOCATION_IFACE, {
        'Latitude': dbus.Double(manager.position['latitude']),
        'Longitude': dbus.Double(manager.position['longitude']),
        'Accuracy': dbus.Double(manager.position['accuracy']),
        'Altitude': dbus.Double(-1.7976931348623157e308),
        'Speed': dbus.Double(-1),
        'Heading': dbus.Double(-1),
        'Description': '',
        'Timestamp': dbus.Struct((dbus.UInt64(seconds), dbus.UInt64(int((now - seconds) * 1e6))),
                                 signature='tt'),
    }, [])
    old = client.Get(CLIENT_IFACE, 'Location')
    client.Set(CLIENT_IFACE, 'Active', True)
    client.Set(CLIENT_IFACE, 'Location', dbus.ObjectPath(path))
    client.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo', [old, dbus.ObjectPath(path)])


def stop(client):
    client.Set(CLIENT_IFACE, 'Active', False)
