// Singleton: the base of a class of which at most one object exists at a
// time. The object's construction makes it the class's instance and its
// destruction clears the instance again; every user reads GetInstance.
#pragma once

template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The object under construction or alive; null before and after.
    static T* GetInstance() { return sInstance; }

protected:
    // The derived class passes itself (this), which becomes the instance.
    explicit Singleton(T* self) { sInstance = self; }
    ~Singleton() { sInstance = nullptr; }
    // Clears the instance early: a derived constructor that fails.
    static void ClearInstance() { sInstance = nullptr; }

private:
    static inline T* sInstance = nullptr;
};
