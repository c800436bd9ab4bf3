/*
 * Accepts mail clients one after another on a background thread, leads each through the SMTP
 * dialogue and files every finished message in a list that the test thread can wait on. Serve
 * takes the connections and hands each to Converse, which cuts the input into lines with ReadLine
 * and answers with Send. The list is the state that both threads touch, so it is read and changed
 * only under the mutex. The socket listens before the thread starts, so a client may connect as
 * soon as the constructor returns.
 */
#pragma once
// A loopback SMTP server for tests: it listens on 127.0.0.1 at a port of its own, offers a plain
// login, answers every command a mail client sends for one plain message, and keeps what it
// received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

class SmtpSink {
public:
    struct Mail {
        std::string From;
        // One entry for each RCPT command, in the order received, angle brackets included.
        std::vector<std::string> Recipients;
        std::string Data;
        /// The AUTH command's arguments, when the client logged in.
        std::string Login;
    };

    SmtpSink()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and the system picks a free one, which getsockname
        // reads back below. Sinks of tests that run side by side thus do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    // The shutdown wakes the thread from accept, which then returns a negative value and ends
    // Serve. The join also waits for a conversation still going on, so clients must have
    // disconnected before the sink goes.
    ~SmtpSink()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }

    /// The mails received once there are at least count of them, or after the deadline.
    std::vector<Mail> WaitForMails(std::size_t count, std::chrono::seconds deadline = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked before waiting, so mails that came earlier count. After the
        // deadline the list may be shorter than asked for, and callers check its size.
        changed_.wait_for(lock, deadline, [&] { return mails_.size() >= count; });
        return mails_;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            Converse(client);
            ::close(client);
        }
    }

    // Bytes that arrive beyond the first line end stay in the buffer for the next call, so two
    // commands in one packet are not lost. False means that the client closed the connection or
    // reading failed.
    static bool ReadLine(int client, std::string& buffer, std::string& line)
    {
        for (;;) {
            const std::size_t end = buffer.find("\r\n");
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    static void Send(int client, const std::string& reply)
    {
        const std::string text = reply + "\r\n";
        // MSG_NOSIGNAL keeps a client that has already gone from ending the test program with
        // SIGPIPE. The next read notices the closed connection.
        [[maybe_unused]] const ssize_t sent = ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    }

    void Converse(int client)
    {
        Send(client, "220 sink ready");
        std::string buffer;
        std::string line;
        Mail mail;
        std::string login;
        while (ReadLine(client, buffer, line)) {
            const std::string command = line.substr(0, 4);
            if (command == "EHLO" || command == "HELO") {
                Send(client, "250-sink\r\n250 AUTH PLAIN");
            } else if (command == "AUTH") {
                login = line.substr(5);
                // Without an initial response the client is asked for it with an empty challenge.
                // Both ways leave the same text in login.
                if (login == "PLAIN") {
                    Send(client, "334 ");
                    std::string response;
                    if (!ReadLine(client, buffer, response))
                        return;
                    login += " " + response;
                }
                Send(client, "235 welcome");
            } else if (command == "MAIL") {
                // A new mail starts empty but keeps the login, which holds for the whole
                // connection.
                mail = Mail{};
                mail.From = line.substr(10);
                mail.Login = login;
                Send(client, "250 OK");
            } else if (command == "RCPT") {
                mail.Recipients.push_back(line.substr(8));
                Send(client, "250 OK");
            } else if (command == "DATA") {
                Send(client, "354 go on");
                while (ReadLine(client, buffer, line) && line != ".")
                    mail.Data += line + "\n";
                {
                    // Filed before the reply, so a client that has its answer can rely on the mail
                    // being in the list.
                    std::lock_guard<std::mutex> lock(mutex_);
                    mails_.push_back(mail);
                }
                changed_.notify_all();
                Send(client, "250 kept");
            } else if (command == "QUIT") {
                Send(client, "221 bye");
                return;
            } else {
                Send(client, "250 OK");
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Mail> mails_;
};

} // namespace kvtest
