/*
 * Turns a family name into the feeds its tile must listen to. The flags are compared
 * independently, so one family may set several, as the calendar does, and a family that no line
 * names leaves them all false.
 */
#include "ui/tiles/host/TileFeeds.h"

#include "model/catalog/WidgetFamily.h"

TileFeeds TileFeeds::of(const QString &family)
{
    TileFeeds feeds;
    feeds.remote = family == WidgetFamily::clock || family == WidgetFamily::weather
        || family == WidgetFamily::integration;
    // The calendar's tile shows the day's events beside the open to-dos.
    feeds.events = family == WidgetFamily::calendar;
    feeds.todos = family == WidgetFamily::calendar || family == WidgetFamily::todos;
    feeds.reminders = family == WidgetFamily::reminders;
    feeds.recording = family == WidgetFamily::voice;
    feeds.photo = family == WidgetFamily::photos;
    feeds.runningApps = family == WidgetFamily::apps;
    feeds.clipboard = family == WidgetFamily::clipboard;
    return feeds;
}
