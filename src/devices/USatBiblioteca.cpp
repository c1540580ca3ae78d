/*
 * Binds the SAT maker's library at run time and exposes each of its functions as a method that
 * takes and returns bytes. A call resolves its export by name through Funcao, passes the arguments
 * as C strings and has Copia duplicate the returned text. Carregar must have succeeded first,
 * since Funcao raises when nothing is loaded. No function pointer is kept between calls, so
 * releasing or changing the library leaves no stale one behind.
 */
#include "devices/USatBiblioteca.h"

#include "core/Exception.h"

namespace USatBiblioteca {

using TTexto = const char *;

// The returned memory belongs to the library and is not freed here, so the text is copied at once,
// up to its first zero byte. A null pointer becomes an empty array, which the driver reads as no
// reply.
QByteArray Copia(TTexto r)
{
    return r ? QByteArray(r) : QByteArray();
}

} // namespace USatBiblioteca

using USatBiblioteca::Copia;
using USatBiblioteca::TTexto;

void TSatBiblioteca::Carregar(const QString &aCaminho)
{
    // Makes repeated calls cheap: the driver asks for the library before each operation.
    if (m_biblioteca.Carregada() && m_caminho == aCaminho) {
        return;
    }
    m_biblioteca.Liberar();
    // The path is cleared before loading and set only after success, so a failed load is tried
    // again at the next call instead of passing for a loaded library.
    m_caminho.clear();
    if (!m_biblioteca.Carregar(aCaminho)) {
        throw Exception(QStringLiteral("Biblioteca do SAT: ") + m_biblioteca.Erro());
    }
    m_caminho = aCaminho;
}

void TSatBiblioteca::Liberar()
{
    m_biblioteca.Liberar();
    m_caminho.clear();
}

// F must match the export's real signature exactly. The look-up goes by name alone and cannot
// detect a wrong parameter list, which would only show when the function is called.
template <class F> F TSatBiblioteca::Funcao(const char *nome) const
{
    if (!m_biblioteca.Carregada()) {
        throw Exception(QStringLiteral("A biblioteca do SAT não está carregada."));
    }
    F f = m_biblioteca.Funcao<F>(nome);
    if (!f) {
        throw Exception(QStringLiteral("A biblioteca do SAT não tem a função %1.").arg(QLatin1String(nome)));
    }
    return f;
}

// The pattern of the calls below: the arrays belong to the caller and outlive the call, so their
// constData pointers stay valid while the library runs.
QByteArray TSatBiblioteca::AtivarSAT(int sessao, int subComando, const QByteArray &codigo, const QByteArray &cnpj,
                                     int cUF)
{
    return Copia(Funcao<TTexto (*)(int, int, const char *, const char *, int)>("AtivarSAT")(
        sessao, subComando, codigo.constData(), cnpj.constData(), cUF));
}

// Only a pointer is passed, with no length, so the certificate must be text: a zero byte inside it
// would end it early.
QByteArray TSatBiblioteca::ComunicarCertificadoICPBRASIL(int sessao, const QByteArray &codigo,
                                                         const QByteArray &certificado)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *)>("ComunicarCertificadoICPBRASIL")(
        sessao, codigo.constData(), certificado.constData()));
}

QByteArray TSatBiblioteca::EnviarDadosVenda(int sessao, const QByteArray &codigo, const QByteArray &dados)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *)>("EnviarDadosVenda")(sessao, codigo.constData(),
                                                                                         dados.constData()));
}

// The chave is the Id of the sold coupon and dados the cancellation XML. Both are plain C strings
// to the library, so swapping them would still compile.
QByteArray TSatBiblioteca::CancelarUltimaVenda(int sessao, const QByteArray &codigo, const QByteArray &chave,
                                               const QByteArray &dados)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *, const char *)>("CancelarUltimaVenda")(
        sessao, codigo.constData(), chave.constData(), dados.constData()));
}

// The one call that needs no activation code, which lets the driver test for the device with a
// session number alone.
QByteArray TSatBiblioteca::ConsultarSAT(int sessao)
{
    return Copia(Funcao<TTexto (*)(int)>("ConsultarSAT")(sessao));
}

QByteArray TSatBiblioteca::TesteFimAFim(int sessao, const QByteArray &codigo, const QByteArray &dados)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *)>("TesteFimAFim")(sessao, codigo.constData(),
                                                                                     dados.constData()));
}

QByteArray TSatBiblioteca::ConsultarStatusOperacional(int sessao, const QByteArray &codigo)
{
    return Copia(Funcao<TTexto (*)(int, const char *)>("ConsultarStatusOperacional")(sessao, codigo.constData()));
}

// The first number is this call's own session and the last the session asked about; both are int,
// so the compiler will not notice an exchange.
QByteArray TSatBiblioteca::ConsultarNumeroSessao(int sessao, const QByteArray &codigo, int sessaoConsultada)
{
    return Copia(Funcao<TTexto (*)(int, const char *, int)>("ConsultarNumeroSessao")(sessao, codigo.constData(),
                                                                                     sessaoConsultada));
}

QByteArray TSatBiblioteca::ConfigurarInterfaceDeRede(int sessao, const QByteArray &codigo, const QByteArray &dados)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *)>("ConfigurarInterfaceDeRede")(
        sessao, codigo.constData(), dados.constData()));
}

QByteArray TSatBiblioteca::AssociarAssinatura(int sessao, const QByteArray &codigo, const QByteArray &cnpjs,
                                              const QByteArray &assinatura)
{
    return Copia(Funcao<TTexto (*)(int, const char *, const char *, const char *)>("AssociarAssinatura")(
        sessao, codigo.constData(), cnpjs.constData(), assinatura.constData()));
}

QByteArray TSatBiblioteca::AtualizarSoftwareSAT(int sessao, const QByteArray &codigo)
{
    return Copia(Funcao<TTexto (*)(int, const char *)>("AtualizarSoftwareSAT")(sessao, codigo.constData()));
}

QByteArray TSatBiblioteca::ExtrairLogs(int sessao, const QByteArray &codigo)
{
    return Copia(Funcao<TTexto (*)(int, const char *)>("ExtrairLogs")(sessao, codigo.constData()));
}

QByteArray TSatBiblioteca::BloquearSAT(int sessao, const QByteArray &codigo)
{
    return Copia(Funcao<TTexto (*)(int, const char *)>("BloquearSAT")(sessao, codigo.constData()));
}

QByteArray TSatBiblioteca::DesbloquearSAT(int sessao, const QByteArray &codigo)
{
    return Copia(Funcao<TTexto (*)(int, const char *)>("DesbloquearSAT")(sessao, codigo.constData()));
}

// The library compares nothing on this side: novo and confirmacao are passed on as given, and the
// driver fills both with the same code.
QByteArray TSatBiblioteca::TrocarCodigoDeAtivacao(int sessao, const QByteArray &codigo, int opcao,
                                                  const QByteArray &novo, const QByteArray &confirmacao)
{
    return Copia(Funcao<TTexto (*)(int, const char *, int, const char *, const char *)>("TrocarCodigoDeAtivacao")(
        sessao, codigo.constData(), opcao, novo.constData(), confirmacao.constData()));
}
