// Where a raw printer job goes, from the port text the user typed for a matrix, receipt or label
// printer: an existing character device (the printer's device file, opened for writing, never
// created) or the name of a CUPS queue (the job goes through "lp -d QUEUE -o raw", its bytes on
// standard input). Anything else, a regular file above all, is refused before a byte is written,
// so a typed path can never overwrite a file.
#pragma once

#include <QByteArray>
#include <QString>

class TDestinoImpressao
{
public:
    enum class TTipo { Invalido, Dispositivo, Fila };

    // Reads the port text (blanks around it do not count); Valido() tells whether it names a
    // destination, Erro() why not.
    explicit TDestinoImpressao(const QString &porta);

    TTipo Tipo() const { return m_tipo; }
    bool Valido() const { return m_tipo != TTipo::Invalido; }
    // The message for the user when the port is refused (empty when it is valid).
    const QString &Erro() const { return m_erro; }
    // The port as typed (trimmed); the device with its links resolved; the queue's name.
    const QString &Porta() const { return m_porta; }
    const QString &Dispositivo() const { return m_dispositivo; }
    const QString &Fila() const { return m_fila; }

    // Sends the bytes as one job. Raises Exception with the user's message when the port is
    // refused (nothing is written then), when the device cannot be opened or written, or when
    // lp fails (its exit code and error text).
    void Enviar(const QByteArray &dados) const;

    // The same in one call.
    static void EnviarPara(const QString &porta, const QByteArray &dados);

    // A queue name we pass to lp: letters, digits, "_", "-" and ".", starting with a letter or a
    // digit, up to 127 characters.
    static bool FilaValida(const QString &nome);

private:
    void EnviarDispositivo(const QByteArray &dados) const;
    void EnviarFila(const QByteArray &dados) const;

    TTipo m_tipo = TTipo::Invalido;
    QString m_porta;
    QString m_dispositivo;
    QString m_fila;
    QString m_erro;
};
