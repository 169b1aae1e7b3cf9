#pragma once
// One current instance of a class, set by its constructor and cleared by its destructor.

template <class T>
class SingLeton {
public:
    SingLeton() { mSingleton = this; }
    virtual ~SingLeton() {
        // A newer instance may already have taken the place; leave it named.
        if (mSingleton == this) mSingleton = nullptr;
    }
    SingLeton(const SingLeton&) = delete;
    SingLeton& operator=(const SingLeton&) = delete;

    // Read once the instance is fully built.
    static T* getSingletonPtr() { return static_cast<T*>(mSingleton); }
    static T& getSingleton() { return *getSingletonPtr(); }

protected:
    static SingLeton* mSingleton;
};

template <class T>
SingLeton<T>* SingLeton<T>::mSingleton = nullptr;
