#include "devices/UMiniImpressora.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "devices/UDarumaDLL.h"
#include "devices/UEscPos.h"
#include "devices/UPosPrinter.h"

#include <map>

namespace {

std::map<int, TMiniImpressoraFactory::TCriador> &UMiniImpressora_Criadores()
{
    static std::map<int, TMiniImpressoraFactory::TCriador> criadores;
    return criadores;
}

TMiniImpressoraFactory::TListaImpressoras &UMiniImpressora_Lista()
{
    static TMiniImpressoraFactory::TListaImpressoras lista;
    return lista;
}

// Maker 0: a port that is neither one of the listed names nor a device of this system is the
// printer's network address, which the maker library reads from its configuration file.
void UMiniImpressora_PassoDaPorta(const QString &porta)
{
    if (porta.startsWith(QLatin1String("/dev/"))) {
        return;
    }
    const QStringList portas = AMiniImpressora::GetPortas(false);
    for (const QString &p : portas) {
        if (p.compare(porta, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    TDarumaDLL::SetIp(porta);
}

std::unique_ptr<AMiniImpressora> UMiniImpressora_Criar(int fabricante)
{
    const auto registrado = UMiniImpressora_Criadores().find(fabricante);
    if (registrado != UMiniImpressora_Criadores().end() && registrado->second) {
        return registrado->second();
    }
    switch (static_cast<TImpressoras>(fabricante)) {
    case TImpressoras::impDarumaDLL:
        UMiniImpressora_PassoDaPorta(TConfigIni::GetInstance()->MiniImpressora()->Porta());
        return std::make_unique<TDarumaDLL>();
    case TImpressoras::impBematechPOS:
        return std::make_unique<TBematechPos>();
    case TImpressoras::impEpsonPOS:
        return std::make_unique<TEpsonPos>();
    case TImpressoras::impDarumaPOS:
        return std::make_unique<TDarumaPos>();
    case TImpressoras::impElginPOS:
        return std::make_unique<TElginPos>();
    case TImpressoras::impTancaPOS:
        return std::make_unique<TTancaPos>();
    case TImpressoras::impSpooler:
    case TImpressoras::impElginSpooler:
        throw Exception(QStringLiteral("A impressão pelo spooler não está disponível neste programa."));
    case TImpressoras::impNenhuma:
        break;
    }
    return nullptr;
}

} // namespace

AMiniImpressora::AMiniImpressora() = default;

AMiniImpressora::~AMiniImpressora() = default;

QStringList AMiniImpressora::GetModeloImpressoras()
{
    return {QStringLiteral("[3] Nenhuma"),       QStringLiteral("[0] Daruma DLL"), QStringLiteral("[1] Bematech POS"),
            QStringLiteral("[2] Spooler"),       QStringLiteral("[4] Epson POS"),  QStringLiteral("[5] Daruma POS"),
            QStringLiteral("[6] Elgin Spooler"), QStringLiteral("[7] Elgin POS"),  QStringLiteral("[8] Tanca POS")};
}

QStringList AMiniImpressora::GetPortas(bool Serial)
{
    QStringList portas;
    for (int i = 1; i <= 10; ++i) {
        portas << QStringLiteral("COM%1").arg(i);
    }
    if (!Serial) {
        portas << QStringLiteral("USB") << QStringLiteral("LPT1") << QStringLiteral("LPT2") << QStringLiteral("LPT3");
    }
    return portas;
}

QStringList AMiniImpressora::GetImpressoras(TImpressoras Modelo)
{
    if (Modelo == TImpressoras::impSpooler || Modelo == TImpressoras::impElginSpooler) {
        return ListaImpressorasWindows();
    }
    return {};
}

QStringList AMiniImpressora::GetBaud()
{
    return {QStringLiteral("110"),    QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),   QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("14400"),
            QStringLiteral("19200"),  QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
            QStringLiteral("115200"), QStringLiteral("230400")};
}

QStringList AMiniImpressora::GetData()
{
    return {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

QStringList AMiniImpressora::ListaImpressorasWindows()
{
    const TMiniImpressoraFactory::TListaImpressoras &lista = UMiniImpressora_Lista();
    return lista ? lista() : QStringList();
}

void AMiniImpressora::EnviarTrabalho(bool LimparBuffer, const std::function<void()> &enviar)
{
    try {
        enviar();
    } catch (...) {
        if (LimparBuffer) {
            LimparBuf();
        }
        throw;
    }
    if (LimparBuffer) {
        LimparBuf();
    }
}

QList<QStringList> AMiniImpressora::Grupos(const QStringList &linhas)
{
    QList<QStringList> grupos;
    QStringList grupo;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        grupo << linhas.at(i);
        if (i % 15 == 0) {
            grupos << grupo;
            grupo.clear();
        }
    }
    if (!grupo.isEmpty()) {
        grupos << grupo;
    }
    return grupos;
}

QString AMiniImpressora::Envolver(const QString &tag, const QString &texto)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + texto + QStringLiteral("</") + tag + QLatin1Char('>');
}

std::unique_ptr<AMiniImpressora> TMiniImpressoraFactory::GetAMiniImpressora()
{
    try {
        return UMiniImpressora_Criar(TConfigIni::GetInstance()->MiniImpressora()->Fabricante());
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: ") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: ") + QString::fromUtf8(e.what()));
    }
}

TMiniImpressoraFactory::TCriador TMiniImpressoraFactory::RegistrarCriador(TImpressoras fabricante, TCriador criador)
{
    TCriador &atual = UMiniImpressora_Criadores()[static_cast<int>(fabricante)];
    TCriador anterior = std::move(atual);
    atual = std::move(criador);
    return anterior;
}

TMiniImpressoraFactory::TListaImpressoras TMiniImpressoraFactory::RegistrarListaImpressoras(TListaImpressoras lista)
{
    TListaImpressoras anterior = std::move(UMiniImpressora_Lista());
    UMiniImpressora_Lista() = std::move(lista);
    return anterior;
}
